#pragma once

#include "analysis/VoiceResult.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The sound card test's oscilloscope position, kept apart from any widget so it can be
// driven by hand. The display does not show the newest samples directly: it advances in
// whole steps of nominally 55 ms, and a shift tracker lengthens or shortens the step so a
// periodic voice stands still on the screen.
//
// Positions are absolute sample counts since capture began, offset by one ring length so
// they never go negative; the ring sample of position q is q mod RingSamples.
//
// User-interface thread only. The ring is read while the capture thread fills later
// buffers; after every successful advance both windows lie inside the newest reported
// buffer, which the device does not write.
class ScopeTracker {
public:
    // Display window: 4 ms after the start of the analysis window, 9 ms long.
    static constexpr int DisplayOffset = static_cast<int>(0.004 * SampleRate);   // 44
    static constexpr int DisplayLength = static_cast<int>(0.009 * SampleRate);   // 99
    // The phase tracker's analysis window: twice the offset.
    static constexpr int AnalysisLength = 2 * DisplayOffset;                     // 88
    static constexpr int CoarseBins = 40;
    static constexpr float NominalStep = 606.375f;                               // 55 ms

    // ring: the capture ring of RingSamples samples; not owned, must outlive the tracker.
    explicit ScopeTracker(const int16_t* ring);

    // One capture report: counts wraps of the ring position, advances the display and
    // tracks the phase. True when the display window lies inside the captured data, so
    // the trace is to be redrawn.
    bool OnScopeBuffer(int ringPosition);

    // -1 behind (the analysis window starts before the sixth buffer preceding the newest),
    // 1 ahead (the display window reaches the last sample of the newest buffer or beyond),
    // 0 inside.
    int CheckScopeWindow() const;

    // Steps forward until the display window is ahead, then backs off one step. True when
    // the display window is then inside the captured data; its samples are then copied, so
    // later repaints show them even after the capture thread has refilled that part of
    // the ring.
    bool AdvanceScope();

    // Compares a coarse normalised copy of the analysis window with the previous one and
    // adapts the step length when exactly two steps were taken since the last update.
    void TrackScopePhase();

    // One update of the step-length logarithm for an estimated shift. The correction is
    // at most 0.0036 per update and decays with factor 0.94, so the result stays within
    // +-0.06 when the input does.
    static float NextStepLog(float stepLog, float shift);

    // A sample's high byte, -128 to 127.
    int DisplayValue(uint32_t position) const;
    // Display value k (0 to DisplayLength - 1) of the display window as of the last
    // successful advance.
    int ShownValue(int k) const { return shown[static_cast<std::size_t>(k)]; }

    // The step length in samples for a step logarithm (606 at 0).
    static uint32_t StepFor(float stepLog);
    uint32_t StepLength() const { return StepFor(stepLog); }

    // 1212 * (12 * wraps + last position).
    uint32_t NewestStart() const;

    uint32_t ScopePos() const { return scopePos; }
    int Steps() const { return steps; }
    float StepLog() const { return stepLog; }
    int Wraps() const { return wraps; }
    int LastPosition() const { return lastPosition; }
    const std::array<float, CoarseBins>& Previous() const { return previous; }

private:
    const int16_t* ring;
    int wraps = 0;
    int lastPosition = 0;
    uint32_t scopePos = 0;
    int steps = 0;
    float stepLog = 0.0f;
    std::array<float, CoarseBins> previous{};
    std::array<int8_t, DisplayLength> shown{};
};
