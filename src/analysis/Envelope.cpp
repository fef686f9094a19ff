// The envelope stage: filter settings chosen from the pitch, and the filter chain that smooths
// the linear spectrum into the envelope the formants are read from.
#include "analysis/VoiceEngine.h"

#include "analysis/Kernels.h"
#include "analysis/StepMajor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace kernels;

#if defined(__SSE2__)
// The chain up to the baseline removal's result, written to combined in natural order, when
// n and the lag allow it; returns false, having done nothing, otherwise.
template <bool Wide>
SG_KERNEL bool StepMajorChain(float* combined, const float* in, int n, float smoothing,
                              float stiffness, float damping, int lag, float baselineRate,
                              float vw, float ww, bool toDecibels)
{
    const int index = std::clamp(lag / 2, 0, n);
    const int shift = std::clamp(lag - lag / 2, 0, n);
    if (n != Cells || index >= Rows || shift >= Rows)
        return false;
    alignas(64) float a[Cells];
    alignas(64) float b[Cells];
    alignas(64) float c[Cells];
    alignas(64) float d[Cells];
    alignas(16) float endV1[Lanes];
    alignas(16) float endV2[Lanes];
    auto reversed = [](const float* x, int k) { return x[Cells - 1 - k]; };

    // First-order smoother: backward (over the reversed input), then forward.
    const float e = 1.0f - smoothing;
    const float f = smoothing / 4.0f;
    ToStepMajor<Wide>(in, a);
    FirstOrderZeroStates<Wide>(a, e, f, c, d);
    const float h = FirstOrderFinish<Wide>(c, e, 0.0f);
    FirstOrderFinish<Wide>(d, e, h);

    // Second-order smoother on the sum: backward over it reversed and shifted, forward over
    // it from index on, both with zeros past the end.
    for (int k = 0; k < Cells; ++k) {
        const float sum = d[k] + reversed(c, k);
        a[k] = sum;
        b[Cells - 1 - k] = sum;
    }
    ShiftEarlier(b, shift, c);
    ShiftEarlier(a, index, d);
    ResonatorZeroStates<Wide>(c, d, damping, stiffness, a, b, endV1, endV2);
    ResonatorPowers powers(damping, stiffness);
    float p = 0.0f;
    float v = 0.0f;
    ResonatorFinish<Wide>(a, endV1, powers, p, v);
    ResonatorFinish<Wide>(b, endV2, powers, p, v);

    // The sum, in decibels if asked.
    if (toDecibels) {
        for (int k = 0; k < Cells; ++k) {
            const float x = b[k] + reversed(a, k);
            c[k] = DecibelsOfClamped(x > 0.000001f ? x : 0.000001f); // catches NaN
        }
    } else {
        for (int k = 0; k < Cells; ++k)
            c[k] = b[k] + reversed(a, k);
    }

    // Baseline removal; the first and last values in natural order start the trackers.
    const float rate = baselineRate;
    const float keep = 1.0f - rate;
    FirstOrderZeroStates<Wide>(c, keep, rate, b, a);
    FirstOrderFinish<Wide>(a, keep, c[0]);
    FirstOrderFinish<Wide>(b, keep, c[Cells - 1]);
    for (int k = 0; k < Cells; ++k)
        d[k] = vw * c[k] + ww * ((c[k] - a[k]) - reversed(b, k));
    FromStepMajor<Wide>(d, combined);
    return true;
}
#endif

// The chain up to the baseline removal's result, written to combined, for any length n > 0,
// one plain loop per recursion; out is its working space and may be combined. Lengths other
// than the engine's serve checks and tools, where speed does not matter.
void PlainChain(float* combined, float* out, const float* in, int n, float smoothing,
                float stiffness, float damping, int lag, float baselineRate, float vw, float ww,
                bool toDecibels)
{
    // Two working rows: on the stack at the engine's length, from the heap for longer ones.
    constexpr int StackLength = VoiceEngine::SpectrumBins;
    float stackWork[2 * StackLength];
    std::vector<float> heapWork;
    float* work = stackWork;
    if (n > StackLength) {
        heapWork.resize(2 * static_cast<std::size_t>(n));
        work = heapWork.data();
    }
    float* first = work;
    float* second = work + n;

    // First-order smoother, backward then forward with the state carried over.
    const float e = 1.0f - smoothing;
    const float f = smoothing / 4.0f;
    float h = 0.0f;
    for (int i = n - 1; i >= 0; --i)
        first[i] = h = e * h + f * in[i];
    for (int i = 0; i < n; ++i) {
        h = e * h + f * in[i];
        out[i] = h + first[i];
    }

    // Second-order smoother, the backward run shifted so the two runs' delays cancel; past
    // the edge the input is 0.
    const int index = std::clamp(lag / 2, 0, n);
    const int shift = std::clamp(lag - lag / 2, 0, n);
    float p = 0.0f;
    float v = 0.0f;
    for (int i = n - 1; i >= 0; --i) {
        const float x = i >= shift ? out[i - shift] : 0.0f;
        v = damping * v + stiffness * (x - p);
        p = p + v;
        first[i] = p;
    }
    for (int i = 0; i < n; ++i) {
        const float x = i + index < n ? out[i + index] : 0.0f;
        v = damping * v + stiffness * (x - p);
        p = p + v;
        second[i] = p + first[i];
    }
    for (int i = 0; i < n; ++i) {
        const float x = second[i];
        out[i] = toDecibels ? DecibelsOfClamped(x > 0.000001f ? x : 0.000001f) : x; // catches NaN
    }

    // Baseline removal: forward and backward trackers, 6/7 of a slow baseline removed.
    const float rate = baselineRate;
    const float keep = 1.0f - rate;
    h = out[0];
    for (int i = 0; i < n; ++i)
        first[i] = h = keep * h + rate * out[i];
    h = out[n - 1];
    for (int i = n - 1; i >= 0; --i)
        second[i] = h = keep * h + rate * out[i];
    for (int i = 0; i < n; ++i)
        combined[i] = vw * out[i] + ww * ((out[i] - first[i]) - second[i]);
}

// VoiceEngine::SmoothEnvelope; see there. Wide selects the 256-bit copy.
template <bool Wide>
SG_KERNEL void SmoothEnvelopeChainBody(float* out, const float* in, int n, float smoothing,
                                       float stiffness, float damping, int lag,
                                       float baselineRate, float baselineMix,
                                       float combSpacing, bool toDecibels, float* scratch)
{
    if (n <= 0)
        return;
    // The baseline removal's result goes where the comb average reads it, if there is one.
    const float vw = 1.0f / (2.0f - baselineMix);
    const float ww = (1.0f - baselineMix) / (2.0f - baselineMix);
    float* const combined = combSpacing == 0.0f ? out : scratch;
#if defined(__SSE2__)
    if (!StepMajorChain<Wide>(combined, in, n, smoothing, stiffness, damping, lag, baselineRate,
                              vw, ww, toDecibels))
#endif
        PlainChain(combined, out, in, n, smoothing, stiffness, damping, lag, baselineRate, vw, ww,
                   toDecibels);
    if (combSpacing == 0.0f)
        return;

    // Comb average at +-1/8 and +-3/8 of the harmonic spacing; taps off the ends count 0.
    const int t1 = static_cast<int>(0.5f * combSpacing + 0.5f);
    const int t2 = static_cast<int>(1.5f * combSpacing + 0.5f);
    auto tap = [&](int i) { return (i >= 0 && i < n) ? scratch[i] : 0.0f; };
    // Only the ends need the bounds check; the middle loop vectorises.
    const int reach = std::max(std::abs(t1), std::abs(t2));
    const int lo = std::min(n, reach);
    const int hi = std::max(lo, n - reach);
    for (int i = 0; i < lo; ++i)
        out[i] = 0.25f * (tap(i - t2) + tap(i - t1) + tap(i + t1) + tap(i + t2));
    for (int i = lo; i < hi; ++i)
        out[i] = 0.25f * (scratch[i - t2] + scratch[i - t1] + scratch[i + t1] + scratch[i + t2]);
    for (int i = hi; i < n; ++i)
        out[i] = 0.25f * (tap(i - t2) + tap(i - t1) + tap(i + t1) + tap(i + t2));
}

#if defined(SG_WIDE_VECTORS)
__attribute__((target("avx2"))) void SmoothEnvelopeChainWide(
    float* out, const float* in, int n, float smoothing, float stiffness, float damping, int lag,
    float baselineRate, float baselineMix, float combSpacing, bool toDecibels, float* scratch)
{
    SmoothEnvelopeChainBody<true>(out, in, n, smoothing, stiffness, damping, lag, baselineRate,
                                  baselineMix, combSpacing, toDecibels, scratch);
}
#endif

void SmoothEnvelopeChain(float* out, const float* in, int n, float smoothing, float stiffness,
                         float damping, int lag, float baselineRate, float baselineMix,
                         float combSpacing, bool toDecibels, float* scratch)
{
#if defined(SG_WIDE_VECTORS)
    if (HasWideVectors()) {
        SmoothEnvelopeChainWide(out, in, n, smoothing, stiffness, damping, lag, baselineRate,
                                baselineMix, combSpacing, toDecibels, scratch);
        return;
    }
#endif
    SmoothEnvelopeChainBody<false>(out, in, n, smoothing, stiffness, damping, lag, baselineRate,
                                   baselineMix, combSpacing, toDecibels, scratch);
}

} // namespace

EnvelopeParameters VoiceEngine::ChooseEnvelopeParameters(int32_t pitchHz, int32_t pitchScore)
{
    const float u = static_cast<float>(pitchHz) * 0.18575963f;
    const float score = static_cast<float>(pitchScore);
    const float a = 0.5f * std::tanh((score - 42.0f) / 10.0f) + 0.5f;
    EnvelopeParameters p;
    p.blendedPitch = a * u + (1.0f - a) * 24.148752f;
    if (pitchScore < 53) {
        // An untrusted pitch: filters for the blended pitch, no comb average.
        const float b = p.blendedPitch;
        p.smoothing = 3.51f / b;
        p.stiffness = 18.6f / (b * b);
        p.damping = 1.0f - 10.9f / b;
        p.lag = static_cast<int>(0.141f * b + 0.5f);
        p.combSpacing = 0.0f;
    } else {
        p.smoothing = 3.2f / u;
        p.stiffness = 10.7f / (u * u);
        p.damping = 1.0f - 2.36f / u;
        p.lag = static_cast<int>(0.22f * u + 0.5f);
        p.combSpacing = 0.25f * u;
    }
    return p;
}

void VoiceEngine::ComputeEnvelope()
{
    const EnvelopeParameters p = ChooseEnvelopeParameters(result.pitchHz, result.pitchScore);
    SmoothEnvelope(envelope.data(), spectrumLinear.data(), SpectrumBins, p.smoothing,
                   p.stiffness, p.damping, p.lag, 0.016149903f, 0.25f, p.combSpacing, true,
                   scratch.data());

    // Lower the fundamental and second harmonic, by 5.8 dB at bin 0 fading to 0 at 2 B.
    const float k = 2.9f / p.blendedPitch;
    const int last = std::min(SpectrumBins - 1, static_cast<int>(2.0f * p.blendedPitch));
    for (int i = 0; i <= last; ++i)
        envelope[i] += static_cast<float>(i) * k - 5.8f;
}

void VoiceEngine::SmoothEnvelope(float* out, const float* in, int n, float smoothing,
                                 float stiffness, float damping, int lag, float baselineRate,
                                 float baselineMix, float combSpacing, bool toDecibels,
                                 float* scratch)
{
    SmoothEnvelopeChain(out, in, n, smoothing, stiffness, damping, lag, baselineRate,
                        baselineMix, combSpacing, toDecibels, scratch);
}
