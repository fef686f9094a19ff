#pragma once

#include "capture/CaptureErrors.h"
#include "capture/CaptureSource.h"
#include "capture/TaskQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CaptureLoop;
class QObject;
class SoundCard;

// State shared by a card (user-interface thread) and the capture thread. The card holds it
// by a shared pointer, so that requests still queued on the capture loop outlive the card.
// Hand-offs use std::atomic and the eventfd of reportWake, which ThreadSanitizer sees.
struct CaptureSession final : CaptureSink, std::enable_shared_from_this<CaptureSession> {
    // startOutcome while a start waits for the source.
    static constexpr int StartPendingOutcome = -1;

    CaptureSession(CaptureLoop& l, std::unique_ptr<CaptureSource> s) : loop(l), source(std::move(s)) {}

    CaptureLoop& loop;

    // Set by Start before the start request is posted; the loop's queue orders them
    // before any use there.
    std::vector<int16_t*> buffers;
    int bufferCount = 0;
    int bufferSamples = 0;
    int queueDepth = 0;

    // Capture thread only.
    std::unique_ptr<CaptureSource> source;
    bool sourceRunning = false;
    bool accepting = false;
    bool ready = false;
    int fill = 0;

    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> startOutcome{StartPendingOutcome};
    std::atomic<int> lastError{CaptureOk};
    std::atomic<int> ringIndex{0};
    std::atomic<uint32_t> reported{0};
    std::atomic<uint32_t> consumed{0};
    std::atomic<uint32_t> selfStops{0}; // stops the capture thread made after an error
    WakeCounter reportWake;             // signalled by the capture thread per report, stop or start
    QObject* reportWindow = nullptr;    // user-interface thread only
    const SoundCard* card = nullptr;    // user-interface thread only

    // Keeps the first error.
    void RecordError(int code);

    // User-interface thread.
    void PostStopped();

    // Capture thread.
    void StartSource();
    void FailStart(int code);
    // The samples of a partial buffer stay in the ring but are dropped from the count.
    void StopSource();
    // An error stops the capture by itself, unless a stop is under way.
    void Abort();

    // CaptureSink, on the capture thread.
    void OnSourceReady() override;
    void OnSamples(const int16_t* samples, size_t count) override;
    void OnSourceError(int code) override;
};
