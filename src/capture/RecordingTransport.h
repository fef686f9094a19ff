#pragma once

#include "core/WorkerInbox.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CaptureLoop;
class QSocketNotifier;
class RecordingSource;
struct DecodedSound;
struct RecordingState;

// What the user-interface thread hears of the open recording (SetListener).
struct RecordingNotice {
    enum class Kind {
        Opened,   // a recording is now the source (after OpenRecording succeeded)
        Position, // the position moved: a buffer was delivered, or a seek was done
        Playing,  // playback began (also after the end, from the start again)
        Paused,   // playback stopped by Pause
        Ended,    // delivery reached the end: the last frame stays on the chart
        NoOutput, // the sound cannot be heard (no output device, refused, failed); once
                  // per recording; the chart goes on by the clock; `text` says why
        Closed,   // the recording is no longer the source: CloseRecording (which re-opens
                  // the microphone), another sound card chosen, or CloseDevice
    };
    Kind kind = Kind::Position;
    double position = 0.0; // seconds from the start, as Position()
    QString text;          // NoOutput only
};
using RecordingListener = std::function<void(const RecordingNotice&)>;

// The transport of a recording that is a capture source: its decoding away from this thread,
// then play, pause, seek and speed, its position as its buffers are reported, and the notices
// of all that. Which source captures, and when, is the analyzer's to decide: it begins and
// ends the transport around the recording's card. User-interface thread only.
class RecordingTransport {
public:
    // loop: where the requests to the recording's source run; it outlives this.
    explicit RecordingTransport(CaptureLoop& loop);
    ~RecordingTransport();
    RecordingTransport(const RecordingTransport&) = delete;
    RecordingTransport& operator=(const RecordingTransport&) = delete;

    // Decodes the file on a thread of its own and calls `done` from the event loop with the
    // sound, or with null and the reason. False when no thread could be started. A later
    // Decode or CancelDecode drops the one before without a call.
    using DecodeDone = std::function<void(std::shared_ptr<const DecodedSound> sound, const std::string& reason)>;
    bool Decode(const QString& path, DecodeDone done);
    void CancelDecode();

    // The recording's card was made with `state`: the transport follows it from here; it
    // is open once the card's start is answered (Started).
    void Begin(std::shared_ptr<RecordingState> state, std::shared_ptr<const DecodedSound> sound, const QString& path,
               bool playing);
    // Tells Opened (and Playing), then what the source told before the start was answered.
    void Started();
    // Forgets the recording; tells nothing.
    void End();
    void TellClosed() { Notify(RecordingNotice::Kind::Closed); }

    // Buffer reportNumber of the recording's card was delivered.
    void OnReport(uint32_t reportNumber);

    void Play();
    void Pause();
    void Seek(double seconds);
    void SetSpeed(double speed);
    double Speed() const { return speed; }

    // From Begin to End, and from Started to End.
    bool Active() const { return state != nullptr; }
    bool Open() const { return state && started; }
    const QString& Path() const { return path; }
    double Position() const;
    double Duration() const;
    std::shared_ptr<const DecodedSound> Sound() const { return sound; }
    bool Playing() const { return state && playing; }
    bool Ended() const { return state && ended; }
    bool Silent() const { return state && silent; }
    QString Shortfall() const;

    void SetListener(RecordingListener value) { listener = std::move(value); }

private:
    struct DecodeJob;
    void PostToSource(std::function<void(RecordingSource&)> request);
    void OnWake();
    void Notify(RecordingNotice::Kind kind, QString text = {});
    void NotifyLater(RecordingNotice::Kind kind);

    CaptureLoop& loop;
    QObject later; // context of NotifyLater and of decodes answered: none outlives the transport
    // Decoded files come back here, in `later`; closed before it goes.
    WorkerInbox workers{[this](WorkerInbox::Task task) { QMetaObject::invokeMethod(&later, std::move(task), Qt::QueuedConnection); }};
    uint64_t decodeSerial = 0; // the decode awaited; a cancel moves it on
    std::shared_ptr<RecordingState> state;
    std::shared_ptr<const DecodedSound> sound;
    std::unique_ptr<QSocketNotifier> notifier;
    QString path;
    double speed = 1.0;
    bool started = false;
    bool playing = false; // as requested, until the end is heard
    bool ended = false;
    bool silent = false;
    int64_t position = 0; // converted samples
    uint32_t requests = 0;
    uint32_t endsSeen = 0;
    RecordingListener listener;
};
