// The precise method through the engine: sounds that are no vowel, independence from the view
// area, formants beyond the chart's edges, and no heap allocation per frame.

#include "analysis/VoiceEngine.h"
#include "core/Geometry.h"
#include "VowelSynth.h"
#include "analysis/VowelSignal.h"

#include "support/CountedAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
// The newest samples the precise method reads (its waveform model's window).
constexpr int PreciseLongestWindow = 552;

std::vector<int16_t> Vowel(double f0, double f1, double f2, double seconds = 1.0)
{
    VowelSpec spec = VowelSpec::Steady(f0, f1, f2, 3);
    spec.seconds = seconds;
    return Synthesise(spec).samples;
}

std::vector<int16_t> FromFunction(const std::function<double(int)>& f, int n = SampleRate)
{
    std::vector<int16_t> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<int16_t>(std::clamp(std::lround(f(i)), -32768L, 32767L));
    return v;
}

// The results of frames ending every BufferSamples from the first full frame on.
std::vector<VoiceResult> Analyse(const std::vector<int16_t>& sound, const Rect& view = DefaultViewArea)
{
    VoiceEngine engine;
    engine.SetMethod(AnalysisMethod::Precise);
    std::vector<VoiceResult> results;
    for (int end = FrameSamples; end <= static_cast<int>(sound.size()); end += BufferSamples) {
        engine.AnalyseFrameAt(sound.data(), static_cast<int>(sound.size()), end - FrameSamples, view);
        results.push_back(engine.Result());
    }
    return results;
}

int MostConfident(const std::vector<VoiceResult>& results)
{
    int most = 0;
    for (const auto& r : results)
        most = std::max(most, r.candidates[0].confidence);
    return most;
}

TEST(PreciseMethod, SoundsThatAreNoVowelGiveNoMarker)
{
    std::mt19937 random(5);
    std::normal_distribution<double> gauss(0.0, 6000.0);
    const struct {
        std::string name;
        std::vector<int16_t> sound;
    } cases[] = {
        {"silence", std::vector<int16_t>(SampleRate, 0)},
        {"white noise", FromFunction([&](int) { return gauss(random); })},
        {"pure tone", FromFunction([](int i) { return 12000 * std::sin(2 * Pi * 440 * i / SampleRate); })},
        {"50 Hz hum", FromFunction([](int i) { return 12000 * std::sin(2 * Pi * 50 * i / SampleRate); })},
        {"hum with its harmonics",
         FromFunction([](int i) {
             const double t = 2 * Pi * 50 * i / SampleRate;
             return 9000 * std::sin(t) + 2000 * std::sin(3 * t) + 800 * std::sin(5 * t);
         })},
        {"square wave", FromFunction([](int i) { return (i / 27) % 2 ? 8000.0 : -8000.0; })},
        {"DC alone", std::vector<int16_t>(SampleRate, 9000)},
    };
    for (const auto& c : cases) {
        const auto results = Analyse(c.sound);
        ASSERT_FALSE(results.empty());
        for (const auto& r : results) {
            for (const auto& candidate : r.candidates) {
                EXPECT_GE(candidate.confidence, 0) << c.name;
                EXPECT_LE(candidate.confidence, 100) << c.name;
            }
            EXPECT_GE(r.pitchHz, 0) << c.name;
        }
        EXPECT_LT(MostConfident(results), 20) << c.name;
    }
}

// A vowel stays readable when it is clipped, offset or quiet; the marker lands on it.
TEST(PreciseMethod, DistortedVowelsAreStillRead)
{
    const auto clean = Vowel(140, 600, 1700);
    const struct {
        std::string name;
        std::function<int(int)> change;
    } cases[] = {
        {"clean", [](int x) { return x; }},
        {"clipped", [](int x) { return std::clamp(x * 4, -32767, 32767); }},
        {"DC offset", [](int x) { return std::clamp(x + 8000, -32768, 32767); }},
        {"quiet", [](int x) { return x / 4; }},
    };
    for (const auto& c : cases) {
        std::vector<int16_t> sound(clean.size());
        std::transform(clean.begin(), clean.end(), sound.begin(),
                       [&](int16_t x) { return static_cast<int16_t>(c.change(x)); });
        const auto results = Analyse(sound);
        int hits = 0;
        for (const auto& r : results) {
            const auto& best = r.candidates[0];
            // The default view area carries F1 on the vertical axis.
            if (ShowsMarker(best) && std::abs(best.point.y - 600) < 60 && std::abs(best.point.x - 1700) < 170)
                ++hits;
            EXPECT_NEAR(r.pitchHz, 140, 6) << c.name;
        }
        EXPECT_GE(hits, static_cast<int>(results.size()) - 1) << c.name;
    }
}

// The view area only decides the orientation: the same sound reads the same in a narrow chart,
// a wide one and one with the axes swapped, and an open vowel beyond the bottom edge is
// reported where it is, for the edge arrow.
TEST(PreciseMethod, ReadingDoesNotDependOnTheViewArea)
{
    const auto sound = Vowel(110, 820, 1250);
    const Rect narrow = DefaultViewArea;            // F1 up to 750 Hz: the vowel lies beyond
    const Rect wide{3300, 200, 600, 1100};          // left, top, right, bottom
    const Rect swapped{200, 2500, 750, 700};        // F1 across, F2 up
    ASSERT_LT(narrow.bottom, 820);
    const auto a = Analyse(sound, narrow);
    const auto b = Analyse(sound, wide);
    const auto c = Analyse(sound, swapped);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].candidates[0], b[i].candidates[0]) << i;
        EXPECT_EQ(a[i].candidates[0].point.x, c[i].candidates[0].point.y) << i;
        EXPECT_EQ(a[i].candidates[0].point.y, c[i].candidates[0].point.x) << i;
        EXPECT_GE(a[i].candidates[0].confidence, 20) << i;
        EXPECT_NEAR(a[i].candidates[0].point.y, 820, 82) << i;
    }
}

// After a switch back, Standard gives what a new engine gives from that frame on.
TEST(PreciseMethod, SwitchingBackGivesStandardAsANewEngine)
{
    const auto sound = Vowel(120, 500, 1500, 1.5);
    const int n = static_cast<int>(sound.size());
    VoiceEngine switched;
    switched.SetMethod(AnalysisMethod::Precise);
    int end = FrameSamples;
    for (; end <= n / 2; end += BufferSamples)
        switched.AnalyseFrameAt(sound.data(), n, end - FrameSamples, DefaultViewArea);
    switched.SetMethod(AnalysisMethod::Standard);
    VoiceEngine fresh;
    for (; end <= n; end += BufferSamples) {
        switched.AnalyseFrameAt(sound.data(), n, end - FrameSamples, DefaultViewArea);
        fresh.AnalyseFrameAt(sound.data(), n, end - FrameSamples, DefaultViewArea);
        EXPECT_EQ(switched.Result(), fresh.Result()) << end;
    }
}

// A source unlike the synthesiser's: impulses through a one-pole fall, then a cascade of
// resonances (Hz, bandwidth Hz).
std::vector<int16_t> ImpulseVowel(double f0, const std::vector<std::pair<double, double>>& formants)
{
    std::vector<double> x(SampleRate, 0.0);
    for (double t = 0; t < SampleRate; t += SampleRate / f0)
        x[static_cast<size_t>(t)] = 1.0;
    double held = 0;
    for (double& v : x)
        v = held = v + 0.95 * held;
    for (const auto& [hz, bandwidth] : formants)
        Resonate(x, hz, bandwidth);
    double peak = 0;
    for (size_t i = SampleRate / 10; i < x.size(); ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return FromFunction([&](int i) { return 16000 * x[i] / peak; });
}

TEST(PreciseMethod, AWeakSecondFormantOfABackVowelIsNotReadAsTheThird)
{
    // F2 as wide as a back vowel's often is: a fit to the harmonics alone drops it and reads F3.
    // A high voice's open back vowel, its F2 close above F1, is the hardest case.
    struct Case {
        double f0;
        std::vector<std::pair<double, double>> formants;   // Hz and bandwidth
    };
    const Case cases[] = {
        {150, {{350, 90}, {850, 800}, {2700, 200}, {3500, 250}, {4300, 300}}},
        {200, {{350, 90}, {850, 800}, {2700, 200}, {3500, 250}, {4300, 300}}},
        {285, {{800, 160}, {1150, 800}, {2700, 1500}, {3500, 220}, {4600, 400}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f0);
        const double f1 = c.formants[0].first;
        const double f2 = c.formants[1].first;
        const auto results = Analyse(ImpulseVowel(c.f0, c.formants));
        int read = 0;
        for (const auto& r : results) {
            if (!ShowsMarker(r))
                continue;
            ++read;
            EXPECT_NEAR(r.candidates[0].point.x, f2, 0.15 * f2);   // F2 across
            EXPECT_NEAR(r.candidates[0].point.y, f1, 0.15 * f1);   // F1 down
        }
        EXPECT_GE(read, static_cast<int>(results.size()) - 1);
    }
}

TEST(PreciseMethod, APulseUnlikeTheAssumedOneDoesNotDrawTheFirstFormantUp)
{
    // A pulse open for 0.8 of the period has a stronger first harmonic than the assumed one;
    // divided by the assumed pulse alone, F1 400 Hz read about 470.
    VowelSpec spec = VowelSpec::Steady(150, 400, 1000, 3);
    spec.openQuotient = 0.8;
    const auto results = Analyse(Synthesise(spec).samples);
    for (const auto& r : results) {
        ASSERT_GE(r.candidates[0].confidence, 20);
        EXPECT_NEAR(r.candidates[0].point.y, 400, 0.1 * 400);
        EXPECT_NEAR(r.candidates[0].point.x, 1000, 0.1 * 1000);
    }
}

TEST(PreciseMethod, TheFadingEndOfAVowelGivesNoMarker)
{
    // A vowel, then the same voice 35 dB down, as a vowel's end fades into the room: periods
    // are still there, but no reading of them is worth a marker while the vowel is in the frame.
    std::vector<int16_t> sound = Vowel(200, 500, 1500, 1.0);
    const auto loud = sound;
    for (size_t i = sound.size() / 2; i < sound.size(); ++i)
        sound[i] = static_cast<int16_t>(std::lround(loud[i] * std::pow(10.0, -35.0 / 20)));
    VoiceEngine engine;
    engine.SetMethod(AnalysisMethod::Precise);
    const int quietFrom = static_cast<int>(sound.size() / 2);
    for (int end = quietFrom + PreciseLongestWindow; end <= quietFrom + FrameSamples / 2; end += 200) {
        engine.AnalyseFrameAt(sound.data(), static_cast<int>(sound.size()), end - FrameSamples, DefaultViewArea);
        EXPECT_LT(engine.Result().candidates[0].confidence, 20) << end;
    }
    // A quiet voice alone is a voice: the fall is measured against the frame's loudest part.
    std::vector<int16_t> quiet = loud;
    for (int16_t& v : quiet)
        v = static_cast<int16_t>(std::lround(v * 0.1));
    EXPECT_GE(MostConfident(Analyse(quiet)), 50);
}

TEST(PreciseMethod, AFrameAllocatesNothing)
{
    const auto voiced = Vowel(180, 450, 2000);
    std::vector<int16_t> noise(voiced.size());
    std::mt19937 random(1);
    for (auto& s : noise)
        s = static_cast<int16_t>(random() % 20001) - 10000;
    VoiceEngine engine;
    engine.SetMethod(AnalysisMethod::Precise);
    const int n = static_cast<int>(voiced.size());
    engine.AnalyseFrameAt(voiced.data(), n, 0, DefaultViewArea);
    const long before = allocations.load();
    for (int start = 0; start + FrameSamples <= n; start += 997) {
        engine.AnalyseFrameAt(voiced.data(), n, start, DefaultViewArea);
        engine.AnalyseFrameAt(noise.data(), n, start, DefaultViewArea);
    }
    EXPECT_EQ(allocations.load(), before);
}

} // namespace
