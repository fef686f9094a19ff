#include "VowelSynth.h"

#include "core/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Hann-windowed amplitude of the sound at hz over samples [begin, begin + length).
double Amplitude(const std::vector<int16_t>& x, int begin, int length, double hz)
{
    std::complex<double> sum = 0;
    for (int n = 0; n < length; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2 * Pi * n / (length - 1));
        sum += w * x[begin + n] * std::polar(1.0, -2 * Pi * hz * n / SampleRate);
    }
    return std::abs(sum);
}

// The frequency of the strongest harmonic of f0 in [low, high).
double StrongestHarmonic(const std::vector<int16_t>& x, double f0, double low, double high)
{
    double best = 0;
    double bestHz = 0;
    for (int h = int(std::ceil(low / f0)); h * f0 < high; ++h) {
        const double a = Amplitude(x, 2048, 8192, h * f0);
        if (a > best) {
            best = a;
            bestHz = h * f0;
        }
    }
    return bestHz;
}

} // namespace

struct PeakCase {
    double f0, f1, f2;
};

class VowelSynthSpectrum : public testing::TestWithParam<PeakCase> {};

// With jitter and drift off the harmonics are sharp, and the strongest one around each
// formant is the harmonic nearest to it.
TEST_P(VowelSynthSpectrum, PeaksAtItsFormants)
{
    const PeakCase c = GetParam();
    VowelSpec spec = VowelSpec::Steady(c.f0, c.f1, c.f2, 7);
    spec.jitterFraction = 0;
    spec.driftFraction = 0;
    const SynthesisedVowel v = Synthesise(spec);
    const double f3 = DefaultHigherFormants(c.f2, DefaultSpeakerScale(c.f0)).f3;
    EXPECT_LE(std::fabs(StrongestHarmonic(v.samples, c.f0, 1, (c.f1 + c.f2) / 2) - c.f1),
              c.f0 / 2 + 1);
    EXPECT_LE(std::fabs(StrongestHarmonic(v.samples, c.f0, (c.f1 + c.f2) / 2, (c.f2 + f3) / 2)
                        - c.f2),
              c.f0 / 2 + 1);
}

INSTANTIATE_TEST_SUITE_P(Vowels, VowelSynthSpectrum,
                         testing::Values(PeakCase{100, 300, 2300}, PeakCase{110, 700, 1200},
                                         PeakCase{130, 500, 1700}, PeakCase{200, 800, 1400},
                                         PeakCase{120, 400, 2900}));

TEST(VowelSynth, SameSeedSameSoundAndPeakAtMinusSixDb)
{
    const VowelSpec spec = VowelSpec::Steady(180, 600, 1700, 42);
    const SynthesisedVowel a = Synthesise(spec);
    const SynthesisedVowel b = Synthesise(spec);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.f0, b.f0);
    ASSERT_EQ(a.samples.size(), size_t(SampleRate));

    VowelSpec other = spec;
    other.seed = 43;
    EXPECT_NE(Synthesise(other).samples, a.samples);

    int peak = 0;
    for (int16_t s : a.samples)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_EQ(peak, 16384);
}

// The jitter and the drift vary the period as asked without moving the mean F0.
TEST(VowelSynth, JitterAndDriftKeepTheMeanF0)
{
    for (double f0 : {100.0, 165.0, 300.0}) {
        SCOPED_TRACE(f0);
        for (uint32_t seed : {1u, 2u, 3u}) {
            const SynthesisedVowel v = Synthesise(VowelSpec::Steady(f0, 500, 1500, seed));
            const int n = int(v.f0.size());
            EXPECT_NEAR(MeanF0(v, n, n), f0, 0.003 * f0);

            // Relative change from one period to the next: about sqrt(2) x 0.5 % apart from
            // the drift's slow share.
            std::vector<double> periods;
            for (int i = 1; i < n; ++i)
                if (v.f0[i] != v.f0[i - 1])
                    periods.push_back(v.f0[i]);
            double sum = 0;
            for (size_t i = 1; i < periods.size(); ++i) {
                const double d = periods[i] / periods[i - 1] - 1;
                sum += d * d;
            }
            const double sd = std::sqrt(sum / double(periods.size() - 1));
            EXPECT_GT(sd, 0.005);
            EXPECT_LT(sd, 0.009);
        }
    }

    VowelSpec smooth = VowelSpec::Steady(200, 500, 1500, 5);
    smooth.jitterFraction = 0;
    const SynthesisedVowel v = Synthesise(smooth);
    const auto [low, high] = std::minmax_element(v.f0.begin(), v.f0.end());
    EXPECT_NEAR(*high / 200.0, 1.02, 0.002);
    EXPECT_NEAR(*low / 200.0, 0.98, 0.002);
}

TEST(VowelSynth, MeanF0OverTheNewestSamples)
{
    VowelSpec spec = VowelSpec::Steady(150, 500, 1500, 1);
    spec.jitterFraction = 0;
    spec.driftFraction = 0;
    const SynthesisedVowel v = Synthesise(spec);
    EXPECT_NEAR(MeanF0(v, 4096, 441), 150, 1e-3);
    EXPECT_NEAR(MeanF0(v, 100, 441), 150, 1e-3); // clipped to the start
    EXPECT_EQ(MeanF0(v, 0, 441), 0);
    EXPECT_EQ(MeanF0(v, 5000, 0), 0);
}

TEST(VowelSynth, FormantsMoveLinearlyBetweenTheGivenTimes)
{
    VowelSpec spec;
    spec.f1Start = 750;
    spec.f2Start = 1200;
    spec.f1End = 300;
    spec.f2End = 2300;
    spec.seconds = 1.2;
    spec.moveStartSeconds = 0.35;
    spec.moveEndSeconds = 0.85;
    const SynthesisedVowel v = Synthesise(spec);
    ASSERT_EQ(v.f1.size(), size_t(std::lround(1.2 * SampleRate)));
    auto at = [&](double seconds) { return int(std::lround(seconds * SampleRate)); };
    EXPECT_FLOAT_EQ(v.f1[at(0.2)], 750);
    EXPECT_FLOAT_EQ(v.f2[at(0.34)], 1200);
    EXPECT_NEAR(v.f1[at(0.6)], 525, 0.5);
    EXPECT_NEAR(v.f2[at(0.6)], 1750, 0.5);
    EXPECT_FLOAT_EQ(v.f1[at(1.0)], 300);
    EXPECT_FLOAT_EQ(v.f2.back(), 2300);
}

TEST(VowelSynth, RejectsImpossibleSpecs)
{
    struct Bad {
        const char* what;
        void (*change)(VowelSpec&);
    };
    const Bad cases[] = {
        {"zero F0", [](VowelSpec& s) { s.f0Hz = 0; }},
        {"F0 above Nyquist", [](VowelSpec& s) { s.f0Hz = 6000; }},
        {"NaN F1", [](VowelSpec& s) { s.f1Start = std::nan(""); }},
        {"negative F2 end", [](VowelSpec& s) { s.f2End = -1; }},
        {"zero F4", [](VowelSpec& s) { s.f4 = 0.0; }},
        {"no duration", [](VowelSpec& s) { s.seconds = 0; }},
        {"over a minute", [](VowelSpec& s) { s.seconds = 61; }},
        {"negative jitter", [](VowelSpec& s) { s.jitterFraction = -0.01; }},
        {"movement ending before it starts",
         [](VowelSpec& s) { s.moveStartSeconds = 0.5; s.moveEndSeconds = 0.2; }},
    };
    for (const Bad& c : cases) {
        VowelSpec spec;
        c.change(spec);
        EXPECT_THROW(Synthesise(spec), std::invalid_argument) << c.what;
    }
}

// A formant at or above Nyquist is left out as a whole: where it sits above makes no difference.
TEST(VowelSynth, LeavesOutFormantsAtOrAboveNyquist)
{
    VowelSpec spec = VowelSpec::Steady(120, 500, 1500, 3);
    spec.f5 = SampleRate / 2.0;
    const SynthesisedVowel atNyquist = Synthesise(spec);
    spec.f5 = 9000;
    EXPECT_EQ(Synthesise(spec).samples, atNyquist.samples);
    spec.f5 = 4500;
    EXPECT_NE(Synthesise(spec).samples, atNyquist.samples);
}
