#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// Writes what the microphone hears to a WAV file (11025 Hz, mono, 16-bit) on a writer
// thread of its own, so a slow or stalled drive never holds up the user-interface thread.
//
// The file is written under a temporary name (the final name with ".part") beside its final
// place, locked by its writer (RecordingFiles.h), its header kept up to date after every
// batch of samples, and renamed at the end. A file deleted while recording (or its folder)
// ends the recording at once, since nothing of it can be kept.
// A failure while writing (a full disk, an unwritable folder) ends the recording: what was
// written so far is closed as a valid file under the final name and the outcome says why.
//
// Start, Append and Stop are called on one thread (the user-interface thread); the finished
// handler is called once per recording on the writer thread (within Start when no writer
// thread could be started).
class MicRecorder {
public:
    struct Outcome {
        QString path;      // the finished file; empty when nothing was kept
        QString error;     // empty when the recording ended as asked
        int64_t frames = 0; // samples in the file
        bool Ok() const { return error.isEmpty(); }
    };
    using FinishedHandler = std::function<void(const Outcome&)>;

    MicRecorder();
    // Finishes a running recording and waits for its file to be closed, for at most
    // ExitWaitMs; the writer is left to finish on its own after that.
    ~MicRecorder();
    MicRecorder(const MicRecorder&) = delete;
    MicRecorder& operator=(const MicRecorder&) = delete;

    static constexpr int ExitWaitMs = 10000;

    // "<music folder>/Sonagrove" (the home folder's "Music" when the desktop names none).
    static QString DefaultFolder();
    // "Sonagrove 2026-12-31 21-40-05", the name of a recording started at `when`.
    static QString NameFor(const QDateTime& when);
    // Whether name (without ".wav") is one NameFor gives, with " (2)" and so on as Start adds.
    static bool IsRecordingName(const QString& name);

    // Starts a recording into folder (made when missing) as name + ".wav" (" (2)" and so on
    // are added when that exists). The folder and the file are made on the writer thread:
    // a failure arrives through `finished`. A running recording is stopped first.
    void Start(const QString& folder, const QString& name, FinishedHandler finished);
    // Queues count samples of the running recording; nothing without one.
    void Append(const int16_t* samples, int count);
    // Ends the recording: the rest is written and the file finished on the writer thread.
    void Stop();
    // Stop, then wait for the file to be finished, for at most timeoutMs; true when it was.
    bool Finish(int timeoutMs);

    bool Recording() const { return running != nullptr; }
    // Samples queued since the start, written or not.
    int64_t FramesAppended() const { return appended; }

private:
    struct Writer;
    std::shared_ptr<Writer> running;
    int64_t appended = 0;
};
