#pragma once

#include <cstddef>
#include <cstdint>

// Where a capture source delivers its sound. Called on the capture thread only.
class CaptureSink {
public:
    virtual ~CaptureSink() = default;
    // The source records: called once after a successful Start, before any samples.
    virtual void OnSourceReady() = 0;
    // Samples already in the ring's format: mono, signed 16-bit, 11025 per second. A chunk
    // may have any length and need not line up with the ring's buffers.
    virtual void OnSamples(const int16_t* samples, size_t count) = 0;
    // The source failed and delivers nothing more; code is a CaptureError. Before
    // OnSourceReady it means that the start failed.
    virtual void OnSourceError(int code) = 0;
};

// Something that records sound: a device of the sound server, or a scripted source in
// tests. Start and Stop run on the capture thread, which also receives every event the
// source needs, so the sink is never called concurrently. Neither may wait for the
// sound server.
class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // Asks to begin delivering to sink. Returns a CaptureError when that fails at once;
    // otherwise 0, and the outcome follows as OnSourceReady or OnSourceError (possibly
    // from within Start).
    virtual int Start(CaptureSink& sink) = 0;
    // Ends delivery: the sink is not called again after this returns. Safe to call twice.
    virtual void Stop() = 0;
};
