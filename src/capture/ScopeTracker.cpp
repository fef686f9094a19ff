#include "capture/ScopeTracker.h"

#include <cmath>
#include <cstdlib>

namespace {

// The analysis window must not start before the sixth buffer preceding the newest one:
// older buffers may already be refilled by the device.
constexpr uint32_t BehindLimit = 6 * BufferSamples;                   // 7272
// One past the last sample of the newest buffer, relative to NewestStart().
constexpr uint32_t AheadLimit = RingSamples + BufferSamples;          // 15756

// Coarse waveform: a one-pole smoother over the analysis window whose first fifth only
// warms it up; the rest is sampled into CoarseBins bins.
constexpr int WarmUp = ScopeTracker::AnalysisLength / 5;              // 17

} // namespace

ScopeTracker::ScopeTracker(const int16_t* ring) : ring(ring) {}

bool ScopeTracker::OnScopeBuffer(int ringPosition)
{
    if (ringPosition < lastPosition)
        ++wraps;
    lastPosition = ringPosition;
    if (!AdvanceScope())
        return false;
    TrackScopePhase();
    return true;
}

uint32_t ScopeTracker::NewestStart() const
{
    // Unsigned arithmetic: after about 108 hours of one test the positions wrap together.
    return static_cast<uint32_t>(BufferSamples)
        * (static_cast<uint32_t>(RingBuffers) * static_cast<uint32_t>(wraps)
           + static_cast<uint32_t>(lastPosition));
}

int ScopeTracker::CheckScopeWindow() const
{
    const uint32_t newest = NewestStart();
    if (scopePos < newest + BehindLimit)
        return -1;
    if (scopePos + DisplayOffset + DisplayLength >= newest + AheadLimit)
        return 1;
    return 0;
}

uint32_t ScopeTracker::StepFor(float stepLog)
{
    return static_cast<uint32_t>(std::exp(stepLog) * NominalStep);
}

bool ScopeTracker::AdvanceScope()
{
    const uint32_t step = StepLength();
    while (CheckScopeWindow() != 1) {
        scopePos += step;
        ++steps;
    }
    scopePos -= step;
    --steps;
    if (CheckScopeWindow() != 0)
        return false;
    for (int k = 0; k < DisplayLength; ++k)
        shown[static_cast<std::size_t>(k)] = static_cast<int8_t>(DisplayValue(scopePos + DisplayOffset + static_cast<uint32_t>(k)));
    return true;
}

int ScopeTracker::DisplayValue(uint32_t position) const
{
    return ring[position % RingSamples] >> 8;
}

float ScopeTracker::NextStepLog(float stepLog, float shift)
{
    const float decayed = (1.0f - 0.06f) * stepLog;
    const float correction = 0.06f * (0.06f * std::tanh(shift / 2.0f));
    return decayed - correction;
}

void ScopeTracker::TrackScopePhase()
{
    const float u = 2.5f / static_cast<float>(DisplayOffset);
    const float m = static_cast<float>(CoarseBins) / static_cast<float>(AnalysisLength - WarmUp);
    std::array<float, CoarseBins> coarse{};
    float w = 0.0f;
    float largest = 0.0f;
    int lastBin = -1;
    for (int i = 0; i < AnalysisLength; ++i) {
        const float s = static_cast<float>(DisplayValue(scopePos + static_cast<uint32_t>(i)));
        w = w * (1.0f - u) + u * s / 128.0f;
        const int bin = static_cast<int>(std::floor(static_cast<float>(i - WarmUp) * m));
        if (bin > lastBin) {
            coarse[static_cast<size_t>(bin)] = w;
            lastBin = bin;
            if (std::fabs(w) > largest)
                largest = std::fabs(w);
        }
    }

    const float g = 1.0f / (largest + 0.017f);
    for (float& p : coarse)
        p *= g;

    // The change between redraws divided by the local slope (with the slope term limited)
    // estimates how far the waveform moved.
    float shift = 0.0f;
    for (int k = 1; k < CoarseBins - 1; ++k) {
        const float q = 1.8f * ((coarse[k + 1] + previous[k + 1]) - (coarse[k - 1] + previous[k - 1]));
        if (std::fabs(q) > 0.000001f)
            shift += (coarse[k] - previous[k]) / (q + 1.0f / q);
    }

    // Only a steady report (exactly two steps) says something about the step length.
    if (steps == 2)
        stepLog = NextStepLog(stepLog, shift);
    steps = 0;
    previous = coarse;
}
