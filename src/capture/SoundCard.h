#pragma once

#include "capture/CaptureSource.h"

#include <cstdint>
#include <memory>

class QObject;
class QSocketNotifier;
struct CaptureSession;

// One open capture device recording without end into a ring of caller-owned buffers.
//
// Threads: every member is called on the user-interface thread, which needs a running
// event loop. Sound arrives on the one process-wide capture thread (started by the first
// card, ended with the last), which writes it straight into the ring in buffer order and,
// after each complete buffer, wakes the card, which posts a BufferFilledEvent with the
// buffer's ring position to the report window. A partial buffer at a stop is neither
// reported nor counted. An error while capturing stops the capture by itself and posts a
// CaptureStoppedEvent with the code.
//
// Writer discipline: after position p is reported the writer fills p + 1, p + 2, ... in
// turn, so the frame ending with p (positions p - 3 to p) stays untouched until buffer
// p + 8 is complete: each report must be consumed within eight buffer periods. The reader
// acknowledges with MarkConsumed, which also orders its reads before the writer's reuse.
class SoundCard {
public:
    // A card for device `deviceId` (-1 is the system's default input) recording from
    // `source` (see CaptureBackend). Fails with CaptureThreadFailed when the capture thread
    // cannot be started; returns null then and sets *error.
    static std::unique_ptr<SoundCard> Create(std::unique_ptr<CaptureSource> source,
                                             int deviceId, int* error);

    ~SoundCard(); // closes the card
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;

    // Starts recording into count buffers of bufferBytes each (whole 16-bit samples).
    // queueDepth (at least 1, fewer than count) is how many buffers after the newest
    // report the writer may claim; it fills them one at a time, in order. Returns 0 or a
    // CaptureError; a failed start leaves the card stopped.
    int Start(int16_t* const* buffers, int count, int bufferBytes, int queueDepth);
    // Stops recording; bounded (about 2.3 s at worst), a time-out is recorded as
    // CaptureStopTimedOut. Posts a CaptureStoppedEvent. Returns LastError().
    int Stop();
    // Stops and releases the device; returns the first error of the stop or the release.
    int Close();

    int DeviceId() const { return deviceId; }
    void SetReportWindow(QObject* window);
    QObject* ReportWindow() const;

    bool Started() const;
    // The first error since the start, also one that stopped the capture by itself.
    int LastError() const;
    // Ring position of the next full buffer to report.
    int RingIndex() const;
    // Full buffers reported since the start.
    uint32_t Reported() const;
    int QueueDepth() const;
    // The reader has finished with every report up to and including the one numbered
    // `reportCount` (1 for the first). Called after reading the ring.
    void MarkConsumed(uint32_t reportCount);

    // Whether the process-wide capture thread is running (for tests and diagnostics).
    static bool CaptureThreadRunning();

private:
    SoundCard(std::unique_ptr<CaptureSource> source, int deviceId);
    void Relay();

    const int deviceId;
    bool closed = false;
    std::shared_ptr<CaptureSession> session;
    std::unique_ptr<QSocketNotifier> relay;
    uint32_t relayed = 0;      // reports posted to the report window
    uint32_t stopsRelayed = 0; // self-stops posted

};
