// At the engine's length the envelope filter chain evaluates its recursions in parallel
// blocks, other lengths and lags take plain loops; both are checked here against the chain
// written as one plain loop per step, on real spectra.

#include "analysis/VoiceEngine.h"
#include "analysis/VowelSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The chain as one plain loop per recursion, all in single precision.
std::vector<float> PlainChain(const std::vector<float>& in, const EnvelopeParameters& p)
{
    const int n = static_cast<int>(in.size());
    std::vector<float> out(n), scratch(n), back(n);
    const float e = 1.0f - p.smoothing;
    const float f = p.smoothing / 4.0f;
    float h = 0.0f;
    for (int i = n - 1; i >= 0; --i)
        scratch[i] = h = e * h + f * in[i];
    for (int i = 0; i < n; ++i) {
        h = e * h + f * in[i];
        out[i] = h + scratch[i];
    }
    const int index = p.lag / 2;
    const int shift = p.lag - index;
    float pos = 0.0f, vel = 0.0f;
    for (int m = n - 1; m >= shift; --m) {
        vel = p.damping * vel + p.stiffness * (out[m - shift] - pos);
        scratch[m] = pos = pos + vel;
    }
    for (int m = shift - 1; m >= 0; --m) {
        vel = p.damping * vel - p.stiffness * pos;
        scratch[m] = pos = pos + vel;
    }
    for (int i = 0; i <= n - index - 1; ++i) {
        vel = p.damping * vel + p.stiffness * (out[index + i] - pos);
        pos = pos + vel;
        out[i] = pos + scratch[i];
    }
    for (int i = n - index; i < n; ++i) {
        vel = p.damping * vel - p.stiffness * pos;
        pos = pos + vel;
        out[i] = pos + scratch[i];
    }
    for (float& v : out)
        v = 20.0f * std::log10(v > 0.000001f ? v : 0.000001f);
    const float rate = 0.016149903f, keep = 1.0f - rate, vw = 4.0f / 7.0f, ww = 3.0f / 7.0f;
    float j = out[0];
    for (int i = 0; i < n; ++i) {
        j = keep * j + rate * out[i];
        scratch[i] = out[i] - j;
    }
    float k = out[n - 1];
    for (int i = n - 1; i >= 0; --i) {
        k = keep * k + rate * out[i];
        if (p.combSpacing != 0.0f)
            scratch[i] = ww * (scratch[i] - k) + vw * out[i];
        else
            out[i] = vw * out[i] + ww * (scratch[i] - k);
    }
    if (p.combSpacing == 0.0f)
        return out;
    const int t1 = static_cast<int>(0.5f * p.combSpacing + 0.5f);
    const int t2 = static_cast<int>(1.5f * p.combSpacing + 0.5f);
    auto tap = [&](int i) { return (i >= 0 && i < n) ? scratch[i] : 0.0f; };
    for (int i = 0; i < n; ++i)
        out[i] = 0.25f * (tap(i - t2) + tap(i - t1) + tap(i + t1) + tap(i + t2));
    return out;
}

struct ChainCase {
    double voiceHz;  // pitch of the synthetic vowel the spectrum comes from
    int pitchHz;     // parameters chosen for this pitch and score
    int pitchScore;
    int length;      // spectrum length handed to the chain
    int lag = -1;    // replaces the chosen lag when not negative
};

class EnvelopeAgainstPlainChain : public testing::TestWithParam<ChainCase> {};

TEST_P(EnvelopeAgainstPlainChain, AgreesToAThousandthOfADecibel)
{
    const ChainCase c = GetParam();
    auto engine = std::make_unique<VoiceEngine>();
    const auto ring = SyntheticVowel(RingSamples, c.voiceHz, 16384, 600, 1500, 2600);
    engine->ComputeSpectrum(ring.data(), RingSamples, 0);
    const auto& linear = engine->SpectrumLinear();
    // Longer and odd lengths repeat the spectrum, so that split blocks and leftover steps
    // both occur.
    std::vector<float> in(c.length);
    for (int i = 0; i < c.length; ++i)
        in[i] = linear[i % VoiceEngine::SpectrumBins];

    EnvelopeParameters p = VoiceEngine::ChooseEnvelopeParameters(c.pitchHz, c.pitchScore);
    if (c.lag >= 0)
        p.lag = c.lag;
    std::vector<float> out(c.length), scratch(2 * c.length);
    VoiceEngine::SmoothEnvelope(out.data(), in.data(), c.length, p.smoothing, p.stiffness,
                                p.damping, p.lag, 0.016149903f, 0.25f, p.combSpacing, true,
                                scratch.data());
    const std::vector<float> expected = PlainChain(in, p);
    float worst = 0.0f;
    int at = 0;
    for (int i = 0; i < c.length; ++i) {
        const float d = std::fabs(out[i] - expected[i]);
        if (!(d <= worst)) {
            worst = d;
            at = i;
        }
    }
    EXPECT_LT(worst, 1e-3f) << "bin " << at << ": " << out[at] << " against " << expected[at];
}

INSTANTIATE_TEST_SUITE_P(
    PitchesAndLengths, EnvelopeAgainstPlainChain,
    testing::Values(ChainCase{120, 120, 90, 1024},  // trusted, comb average
                    ChainCase{120, 132, 0, 1024},   // no pitch: blended 130 Hz
                    ChainCase{200, 200, 52, 1024},  // untrusted branch at its edge
                    ChainCase{80, 64, 95, 1024},    // lowest pitch, longest memory
                    ChainCase{400, 470, 95, 1024},  // highest pitch, damping near 1
                    ChainCase{150, 150, 80, 1000},  // another length: plain loops
                    ChainCase{150, 150, 80, 3000},  // longer than the engine's: heap storage
                    ChainCase{150, 150, 80, 200},   // short
                    ChainCase{150, 150, 80, 1024, 140})); // a lag past a block: plain loops

} // namespace
