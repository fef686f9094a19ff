#pragma once

#include "capture/CaptureSource.h"

#include <cstdint>
#include <functional>
#include <memory>

class CaptureLoop;
class QObject;
class QSocketNotifier;
class QTimer;
struct CaptureSession;

// One open capture device recording without end into a ring of caller-owned buffers.
//
// Threads: every member is called on the user-interface thread, which needs a running
// event loop, and none of them waits for the capture thread or the sound server: starting,
// stopping and closing are requests to the capture loop. The source writes its sound
// straight into the ring in buffer order on the capture thread and, after each complete
// buffer, wakes the card, which posts a BufferFilledEvent with the buffer's ring position
// to the report window. A partial buffer at a stop is neither reported nor counted. An
// error while capturing stops the capture by itself and posts a CaptureStoppedEvent with
// the code.
//
// Writer discipline: after position p is reported the writer fills p + 1, p + 2, ... in
// turn, so the frame ending with p (positions p - 3 to p) stays untouched until buffer
// p + 8 is complete: each report must be consumed within eight buffer periods. The reader
// acknowledges with MarkConsumed, which also orders its reads before the writer's reuse.
class SoundCard {
public:
    // The outcome of a start: 0 when the source records, else a CaptureError.
    using StartHandler = std::function<void(int code)>;

    // How long a start may wait for the source before it counts as failed.
    static constexpr int StartTimeoutMs = 5000;

    // A card for device `deviceId` (-1 is the server's default source) recording from
    // `source` on `loop`, which must outlive the card. Fails with CaptureThreadFailed when
    // the card cannot be woken from the capture thread; returns null then and sets *error.
    static std::unique_ptr<SoundCard> Create(CaptureLoop& loop, std::unique_ptr<CaptureSource> source,
                                             int deviceId, int* error);

    ~SoundCard(); // closes the card
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;

    // Asks to start recording into count buffers of bufferBytes each (whole 16-bit
    // samples). queueDepth (at least 1, fewer than count) is how many buffers after the
    // newest report the writer may claim. Returns a CaptureError when the request cannot be
    // made; otherwise 0, and `started` is called later on this thread, from the event loop,
    // with the outcome: within StartTimeoutMs, after which the start counts as
    // CaptureStartTimedOut. A failed start leaves the card stopped with the code in
    // LastError. `started` is not called once the card is destroyed.
    int Start(int16_t* const* buffers, int count, int bufferBytes, int queueDepth, StartHandler started = {});
    // Stops recording at once: nothing more is written into the ring once the capture
    // thread has taken the request. Posts a CaptureStoppedEvent. Returns LastError().
    int Stop();
    // Stops and releases the device (on the capture thread); returns the stop's error.
    int Close();

    int DeviceId() const { return deviceId; }
    void SetReportWindow(QObject* window);
    QObject* ReportWindow() const;

    bool Started() const;
    // A start is waiting for its outcome.
    bool StartPending() const { return startPending; }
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

private:
    SoundCard(CaptureLoop& loop, std::unique_ptr<CaptureSource> source, int deviceId);
    void Relay();
    void FinishStart(int code);

    CaptureLoop& loop;
    const int deviceId;
    bool closed = false;
    bool startRequested = false; // a card records once
    bool startPending = false;
    StartHandler startHandler;
    std::shared_ptr<CaptureSession> session;
    std::unique_ptr<QSocketNotifier> relay;
    std::unique_ptr<QTimer> startTimer;
    uint32_t relayed = 0;      // reports posted to the report window
    uint32_t stopsRelayed = 0; // self-stops posted
};
