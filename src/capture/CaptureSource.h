#pragma once

#include <cstddef>
#include <cstdint>

// Where a capture source delivers its sound. Called on the capture thread only.
class CaptureSink {
public:
    virtual ~CaptureSink() = default;
    // Samples already in the ring's format: mono, signed 16-bit, 11025 per second. A chunk
    // may have any length and need not line up with the ring's buffers.
    virtual void OnSamples(const int16_t* samples, size_t count) = 0;
    // The source failed and delivers nothing more; code is a CaptureError.
    virtual void OnSourceError(int code) = 0;
};

// Something that records sound: the audio device, or a scripted source in tests. Start
// and Stop run on the capture thread, which also receives every event the source needs
// (timers, audio-layer notifications), so the sink is never called concurrently.
class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // Begins delivering to sink; returns 0 or a CaptureError.
    virtual int Start(CaptureSink& sink) = 0;
    // Ends delivery: the sink is not called again after this returns. Safe to call twice.
    virtual void Stop() = 0;
};
