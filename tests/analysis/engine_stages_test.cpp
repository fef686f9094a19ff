// Each stage of the analysis chain fed with hand-made input whose answer can be worked out.

#include "analysis/VoiceEngine.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double BinHz = 11025.0 / 2048.0;

TEST(EngineTables, WindowAndCombHaveTheirStatedShape)
{
    VoiceEngine engine;
    const auto& w = engine.HalfWindow();
    EXPECT_NEAR(w[0], 0.54 - 0.46 * std::cos(3.14159265358979 * 0.5 / 2048), 1e-15);
    EXPECT_NEAR(w[2047], 1.0, 1e-6);  // the top of the mirrored window
    EXPECT_TRUE(std::is_sorted(w.begin(), w.end()));

    const auto& c = engine.HarmonicComb();
    EXPECT_NEAR(c[0], 4.45f, 0.01f);
    EXPECT_NEAR(c[100], 4.45f, 0.01f);
    EXPECT_NEAR(c[50], -6.88f, 0.01f);
    EXPECT_GT(c[13], 0.0f);   // zero crossings near 0.14 and 0.86
    EXPECT_LT(c[15], 0.0f);
    EXPECT_LT(c[85], 0.0f);
    EXPECT_GT(c[87], 0.0f);
}

// ---- Pitch: decibel spectra of a -40 dB floor with single-bin peaks of +30 dB ----

struct PitchCase {
    const char* name;
    std::vector<int> peakBins;
    int pitchHz;
    bool scored;
};

class PitchCases : public ::testing::TestWithParam<PitchCase> {};

TEST_P(PitchCases, PitchFromRegionVotes)
{
    auto engine = std::make_unique<VoiceEngine>();
    auto& db = engine->SpectrumDb();
    std::fill(db.begin(), db.end(), -40.0f);
    for (int bin : GetParam().peakBins)
        db[bin] = 30.0f;
    engine->EstimatePitch();
    EXPECT_EQ(engine->Result().pitchHz, GetParam().pitchHz);
    if (GetParam().scored)
        EXPECT_GT(engine->Result().pitchScore, 0);
    else
        EXPECT_EQ(engine->Result().pitchScore, 0);
    EXPECT_EQ(engine->Result().pitchHz % 2, 0);
}

// Bin 37 is centred at 199.2 Hz and votes for cell 100; bins 74 and 111 (398.4, 597.5 Hz)
// vote for it as their second and third subharmonics: 200 Hz with weights 1/2, 1/3, 1/4.
// Without bin 37 the 398 Hz region is the lowest and votes only for itself.
INSTANTIATE_TEST_SUITE_P(
    Pitch, PitchCases,
    ::testing::Values(PitchCase{"flat", {}, 132, false},
                      PitchCase{"regionOpenAtFirstBin", {12}, 132, false},
                      PitchCase{"singleRegion200", {37}, 200, true},
                      PitchCase{"threeHarmonics200", {37, 74, 111}, 200, true},
                      PitchCase{"lowestRegionVotesOnlyForItself", {74, 111}, 398, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pitch, FlatSpectrumAtAnyLevelHasNoPitch)
{
    VoiceEngine engine;
    for (float level : {-120.0f, 0.0f, 55.5f}) {
        std::fill(engine.SpectrumDb().begin(), engine.SpectrumDb().end(), level);
        engine.EstimatePitch();
        EXPECT_EQ(engine.Result().pitchHz, 132) << level;
        EXPECT_EQ(engine.Result().pitchScore, 0) << level;
    }
}

// ---- Envelope parameter choice ----

struct ParameterCase {
    int pitchHz;
    int score;
    int lag;
    bool comb;
    int rampLastBin;
};

TEST(EnvelopeParameters, BranchLagAndRamp)
{
    const ParameterCase cases[] = {
        {132, 0, 3, false, 48},   // no pitch found: blended toward 130 Hz
        {200, 52, 5, false, 71},  // just untrusted: blended pitch
        {200, 53, 8, true, 71},   // just trusted: unblended pitch, comb on; ramp still blended
        {64, 90, 3, true, 23},    // lowest pitch, trusted
        {64, 50, 2, false, 27},   // lowest pitch, mostly trusted blend: the shortest lag
        {470, 100, 19, true, 174},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pitchHz << " Hz, score " << c.score);
        const EnvelopeParameters p = VoiceEngine::ChooseEnvelopeParameters(c.pitchHz, c.score);
        EXPECT_EQ(p.lag, c.lag);
        EXPECT_GE(p.lag, 2);
        EXPECT_EQ(p.combSpacing != 0.0f, c.comb);
        EXPECT_EQ(static_cast<int>(2.0f * p.blendedPitch), c.rampLastBin);
        if (c.comb) {
            EXPECT_NEAR(p.combSpacing, 0.25 * c.pitchHz * 2048 / 11025, 1e-3);
        }
    }
}

TEST(EnvelopeParameters, ComputeEnvelopeAppliesTheRampToTheFilterOutput)
{
    auto engine = std::make_unique<VoiceEngine>();
    for (int i = 0; i < 1024; ++i)
        engine->SpectrumLinear()[i] = 1.0f + 0.5f * std::sin(i * 0.3f);
    VoiceResult r;
    r.pitchHz = 132;
    r.pitchScore = 0;
    engine->SetResult(r);
    engine->ComputeEnvelope();

    const EnvelopeParameters p = VoiceEngine::ChooseEnvelopeParameters(132, 0);
    std::vector<float> plain(1024), scratch(2048);
    VoiceEngine::SmoothEnvelope(plain.data(), engine->SpectrumLinear().data(), 1024, p.smoothing,
                                p.stiffness, p.damping, p.lag, 0.016149903f, 0.25f,
                                p.combSpacing, true, scratch.data());
    const auto& env = engine->Envelope();
    EXPECT_NEAR(env[0] - plain[0], -5.8f, 1e-4);
    EXPECT_NEAR(env[24] - plain[24], 24 * 2.9 / p.blendedPitch - 5.8, 1e-4);
    EXPECT_LT(env[48] - plain[48], 0.0f);
    EXPECT_FLOAT_EQ(env[49], plain[49]);
}

// ---- SmoothEnvelope ----

// smoothing 1, stiffness 1, damping 0 and lag 0 make both smoothers pass the input through,
// so the baseline removal and the comb average can be checked exactly up to the ends.
TEST(SmoothEnvelope, ConstantInputKeepsOneSeventhAndCombEdgesAverageFewerTaps)
{
    const int n = 64;
    std::vector<float> in(n, 7.0f), out(n), scratch(2 * n);
    VoiceEngine::SmoothEnvelope(out.data(), in.data(), n, 1, 1, 0, 0, 0.016149903f, 0.25f, 0,
                                false, scratch.data());
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(out[i], 1.0f, 1e-5) << i;

    // Spacing 8: taps at 4 and 12 bins. Near each end taps fall off and count as 0.
    VoiceEngine::SmoothEnvelope(out.data(), in.data(), n, 1, 1, 0, 0, 0.016149903f, 0.25f, 8,
                                false, scratch.data());
    const struct {
        int bin;
        float value;
    } expected[] = {{0, 0.5f}, {3, 0.5f}, {4, 0.75f}, {11, 0.75f}, {12, 1.0f}, {32, 1.0f},
                    {51, 1.0f}, {52, 0.75f}, {59, 0.75f}, {60, 0.5f}, {63, 0.5f}};
    for (const auto& e : expected)
        EXPECT_NEAR(out[e.bin], e.value, 1e-5) << e.bin;
}

TEST(SmoothEnvelope, ConstantSpectrumInDecibelsKeepsOneSeventhAwayFromTheEnds)
{
    const EnvelopeParameters p = VoiceEngine::ChooseEnvelopeParameters(132, 0);
    std::vector<float> in(1024, 10.0f), out(1024), scratch(2048);
    VoiceEngine::SmoothEnvelope(out.data(), in.data(), 1024, p.smoothing, p.stiffness, p.damping,
                                p.lag, 0.016149903f, 0.25f, 0, true, scratch.data());
    for (int i : {300, 512})
        EXPECT_NEAR(out[i], 20.0 / 7.0, 0.01) << i;  // 20 dB, six sevenths removed
}

TEST(SmoothEnvelope, NonPositiveAndNanBecomeMinus120Decibels)
{
    std::vector<float> in = {0.0f, -3.0f, std::nanf("")};
    std::vector<float> out(3), scratch(6);
    // Identity smoothers, and a baseline mix of 1 removes no baseline.
    VoiceEngine::SmoothEnvelope(out.data(), in.data(), 3, 1, 1, 0, 0, 0.0f, 1.0f, 0, true,
                                scratch.data());
    for (float v : out)
        EXPECT_NEAR(v, -120.0f, 1e-3);
}

// Forward and backward runs with the alignment shift make the chain zero-phase: an impulse
// gives a response symmetric about it (about the half bin after it for an odd lag).
TEST(SmoothEnvelope, ImpulseResponseIsSymmetricAboutTheImpulse)
{
    for (auto [pitch, score] : {std::pair{132, 0}, {64, 50}, {120, 90}, {300, 90}}) {
        const EnvelopeParameters p = VoiceEngine::ChooseEnvelopeParameters(pitch, score);
        std::vector<float> in(1024, 0.001f), out(1024), scratch(2048);
        in[500] = 100.0f;
        VoiceEngine::SmoothEnvelope(out.data(), in.data(), 1024, p.smoothing, p.stiffness,
                                    p.damping, p.lag, 0.016149903f, 0.25f, 0, true,
                                    scratch.data());
        const int odd = p.lag % 2;
        for (int d = 1; d <= 150; ++d)
            ASSERT_NEAR(out[500 - d], out[500 + odd + d], 0.02)
                << pitch << " Hz, lag " << p.lag << ", distance " << d;
    }
}

// ---- Formants: envelopes of Gaussian humps in decibels on a flat floor ----

std::vector<float> Humps(std::initializer_list<std::pair<double, double>> hzAndHeight,
                         double widthBins = 8)
{
    std::vector<float> env(1024, 0.0f);
    for (auto [hz, height] : hzAndHeight) {
        const double centre = hz / BinHz;
        for (int i = 0; i < 1024; ++i)
            env[i] += static_cast<float>(height * std::exp(-0.5 * std::pow((i - centre) / widthBins, 2)));
    }
    return env;
}

VoiceResult WithOldPoints()
{
    VoiceResult r;
    r.candidates[0] = {{11, 12}, 40};
    r.candidates[1] = {{21, 22}, 30};
    r.candidates[2] = {{31, 32}, 20};
    return r;
}

TEST(Formants, MonotonicEnvelopeHasNoPeakAndKeepsOldPoints)
{
    std::vector<float> rising(1024), falling(1024);
    for (int i = 0; i < 1024; ++i) {
        rising[i] = 0.05f * i;
        falling[i] = -0.05f * i;
    }
    for (const auto* env : {&rising, &falling}) {
        VoiceEngine engine;
        engine.SetResult(WithOldPoints());
        engine.EstimateFormants(env->data(), DefaultViewArea);
        const VoiceResult& r = engine.Result();
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(r.candidates[s].confidence, 0);
            EXPECT_EQ(r.candidates[s].point, WithOldPoints().candidates[s].point);
        }
    }
}

TEST(Formants, OnePairTakesTheBestSlotAndPushesOldPointsDown)
{
    const auto env = Humps({{500, 20}, {1500, 20}});
    VoiceEngine engine;
    engine.SetResult(WithOldPoints());
    engine.EstimateFormants(env.data(), DefaultViewArea);
    const VoiceResult& r = engine.Result();
    EXPECT_NEAR(r.candidates[0].point.x, 1500, 6);  // F2 horizontal
    EXPECT_NEAR(r.candidates[0].point.y, 500, 6);   // F1 vertical
    EXPECT_GT(r.candidates[0].confidence, 50);
    EXPECT_EQ(r.candidates[1].point, (HzPoint{11, 12}));
    EXPECT_EQ(r.candidates[1].confidence, 0);
    EXPECT_EQ(r.candidates[2].point, (HzPoint{21, 22}));
    EXPECT_EQ(r.candidates[2].confidence, 0);
}

TEST(Formants, SwappedAxesSwapEveryPointAndNothingElse)
{
    const auto env = Humps({{450, 18}, {650, 12}, {1100, 16}, {1900, 14}});
    const Rect swapped{200, 2500, 750, 700};  // F1 now horizontal from 200 to 750 Hz
    VoiceEngine normal, turned;
    normal.EstimateFormants(env.data(), DefaultViewArea);
    turned.EstimateFormants(env.data(), swapped);
    int sum = 0;
    for (int s = 0; s < 3; ++s) {
        const auto& a = normal.Result().candidates[s];
        const auto& b = turned.Result().candidates[s];
        EXPECT_EQ(a.point.x, b.point.y) << s;
        EXPECT_EQ(a.point.y, b.point.x) << s;
        EXPECT_EQ(a.confidence, b.confidence) << s;
        EXPECT_GT(a.confidence, 0) << s;
        sum += a.confidence;
    }
    EXPECT_LE(sum, 100);
}

TEST(Formants, PairsWithSecondBelowFirstAreNeverFormed)
{
    // F1 on 500..1500 Hz (vertical), F2 on 1000..2000 Hz: both peaks lie in the overlap.
    const Rect overlap{2000, 500, 1000, 1500};
    const auto env = Humps({{1100, 20}, {1400, 20}});
    VoiceEngine engine;
    engine.EstimateFormants(env.data(), overlap);
    const VoiceResult& r = engine.Result();
    int shown = 0;
    for (const auto& c : r.candidates) {
        if (c.confidence > 0) {
            ++shown;
            EXPECT_LE(c.point.y, c.point.x);  // y is F1, x is F2
        }
    }
    EXPECT_EQ(shown, 3);  // (1100, 1400), (1100, 1100), (1400, 1400)
    // Two distinct peaks rank above one peak taken as both formants.
    EXPECT_NEAR(r.candidates[0].point.x, 1400, 6);
    EXPECT_NEAR(r.candidates[0].point.y, 1100, 6);
}

TEST(Formants, OnePeakAsBothFormantsRanksBelowDistinctPairs)
{
    // Both axes span 700..1700 Hz (equal sums: F1 horizontal), so every peak is in both lists.
    const Rect same{1700, 700, 700, 1700};

    // A lone peak still forms the pair (f, f).
    const auto single = Humps({{1250, 20}}, 4);
    VoiceEngine lone;
    lone.EstimateFormants(single.data(), same);
    EXPECT_GT(lone.Result().candidates[0].confidence, 0);
    EXPECT_EQ(lone.Result().candidates[0].point.x, lone.Result().candidates[0].point.y);
    EXPECT_EQ(lone.Result().candidates[1].confidence, 0);

    // Three equal peaks: the pairs (f, f) would lead by up to 0.2 dB, but their 7.5 dB cost
    // leaves the three distinct pairs on top.
    const auto three = Humps({{1100, 20}, {1200, 20}, {1300, 20}}, 4);
    VoiceEngine engine;
    engine.EstimateFormants(three.data(), same);
    for (const auto& c : engine.Result().candidates) {
        EXPECT_GT(c.confidence, 0);
        EXPECT_GE(c.point.y - c.point.x, 90);  // x is F1, y is F2, F1 below F2
    }
}

TEST(Formants, SearchRangeExtendsTenPointEightPercentBeyondTheAxis)
{
    // An F1 axis of 300..750 Hz is searched from 251.4 to 798.6 Hz; F2 sits at 1500 Hz.
    const Rect area{2500, 300, 700, 750};
    const struct {
        double f1Hz;
        bool found;
    } cases[] = {{242, false}, {260, true}, {790, true}, {808, false}};
    for (const auto& c : cases) {
        const auto env = Humps({{c.f1Hz, 25}, {1500, 25}});
        VoiceEngine engine;
        engine.EstimateFormants(env.data(), area);
        const auto& best = engine.Result().candidates[0];
        const bool found = best.confidence > 0 && std::abs(best.point.y - c.f1Hz) < 6;
        EXPECT_EQ(found, c.found) << c.f1Hz << " Hz";
    }
}

TEST(Formants, ASixtyFifthPeakIsIgnoredEvenWhenStrongest)
{
    // A ripple of period 11 bins gives a peak every 59 Hz; its amplitude grows towards high
    // frequencies, so each later peak is stronger. F2 is searched up to 4578 Hz.
    const Rect wide{4200, 200, 700, 750};
    std::vector<float> env(1024);
    for (int i = 0; i < 1024; ++i) {
        const double amplitude = 1.0 + std::max(0, i - 600) * 0.5;
        env[i] = static_cast<float>(amplitude * std::sin(2 * 3.14159265358979 * (i - 29) / 11.0));
    }
    VoiceEngine engine;
    engine.EstimateFormants(env.data(), wide);
    const auto& best = engine.Result().candidates[0];
    ASSERT_GT(best.confidence, 0);
    // Maxima lie near bins 31.75 + 11 n: the 64th near 3901 Hz, the 65th near 3961 Hz.
    EXPECT_NEAR(best.point.x, 3901, 20);
}

} // namespace
