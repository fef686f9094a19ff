// The whole chain through AnalyseFrame: ring layout, level gate, spectrum scale, the synthetic
// vowel, and no heap allocation per frame.

#include "analysis/VoiceEngine.h"
#include "analysis/VowelSignal.h"
#include "settings/AppSettings.h"

#include "support/CountedAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <random>
#include <thread>
#include <vector>

namespace {

std::vector<int16_t> Noise(int n, int amplitude, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> d(-amplitude, amplitude);
    std::vector<int16_t> v(n);
    for (auto& s : v)
        s = static_cast<int16_t>(d(random));
    return v;
}

TEST(Frame, ZeroRingAtStartGivesAnAllZeroResult)
{
    std::vector<int16_t> ring(RingSamples, 0);
    VoiceEngine engine;
    for (int b = 0; b < RingBuffers; ++b) {
        engine.AnalyseFrame(ring.data(), b, DefaultViewArea);
        EXPECT_EQ(engine.Result(), VoiceResult{}) << b;
    }
}

// The base copy of the vectorised loops and the 256-bit one give the same bits on every frame:
// low and high voices, noise, both chart orientations, every stage's output.
TEST(Frame, BaseAndWideCopiesGiveIdenticalResults)
{
    struct Output {
        VoiceResult result;
        std::array<float, VoiceEngine::SpectrumBins> db, linear, envelope;
    };
    const Rect views[] = {DefaultViewArea, {200, 2500, 750, 700}};
    std::vector<std::vector<int16_t>> rings;
    for (double pitch : {70.0, 130.0, 260.0, 440.0})
        rings.push_back(SyntheticVowel(RingSamples, pitch, 12000, 350 + pitch, 900 + 2 * pitch));
    rings.push_back(Noise(RingSamples, 9000, 3));
    auto analyseAll = [&] {
        std::vector<Output> outputs;
        auto engine = std::make_unique<VoiceEngine>();
        for (const auto& ring : rings) {
            for (const Rect& view : views) {
                for (int b : {0, 5, 11}) {
                    engine->AnalyseFrame(ring.data(), b, view);
                    outputs.push_back({engine->Result(), std::as_const(*engine).SpectrumDb(),
                                       engine->SpectrumLinear(), engine->Envelope()});
                }
            }
        }
        return outputs;
    };
    const auto chosen = analyseAll();
    VoiceEngine::UseBaseCopyForTesting(true);
    const auto base = analyseAll();
    VoiceEngine::UseBaseCopyForTesting(false);
    ASSERT_EQ(chosen.size(), base.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        EXPECT_EQ(chosen[i].result, base[i].result);
        EXPECT_EQ(chosen[i].db, base[i].db);
        EXPECT_EQ(chosen[i].linear, base[i].linear);
        EXPECT_EQ(chosen[i].envelope, base[i].envelope);
    }
}

TEST(Frame, WrappedFramesEqualTheSameSamplesLaidOutContiguously)
{
    const auto ring = Noise(RingSamples, 12000, 7);
    EXPECT_EQ(VoiceEngine::FrameStart(0), 11660);
    for (int b : {0, 1, 2, 3, 11}) {
        std::vector<int16_t> frame(FrameSamples);
        for (int n = 0; n < FrameSamples; ++n)
            frame[n] = ring[(VoiceEngine::FrameStart(b) + n) % RingSamples];
        // The last frame sample is the last sample of buffer b.
        EXPECT_EQ(frame.back(), ring[b * BufferSamples + BufferSamples - 1]);

        auto wrapped = std::make_unique<VoiceEngine>();
        auto flat = std::make_unique<VoiceEngine>();
        wrapped->AnalyseFrame(ring.data(), b, DefaultViewArea);
        flat->AnalyseFrameAt(frame.data(), FrameSamples, 0, DefaultViewArea);
        EXPECT_EQ(wrapped->Result(), flat->Result()) << b;
        EXPECT_EQ(wrapped->SpectrumDb(), flat->SpectrumDb()) << b;
    }
}

// The decibel spectrum outside the pitch band is filled in when read; reading it after some
// frames only must give the latest frame's values, the same as reading it after every frame.
TEST(Frame, DecibelSpectrumReadLateIsTheLatestFrames)
{
    const auto loud = SyntheticVowel(RingSamples, 150.0, 20000);
    const auto quiet = Noise(RingSamples, 3000, 11);
    auto everyFrame = std::make_unique<VoiceEngine>();
    auto sometimes = std::make_unique<VoiceEngine>();
    const std::vector<int16_t>* rings[] = {&loud, &quiet, &loud, &quiet, &loud};
    for (int i = 0; i < 5; ++i) {
        everyFrame->AnalyseFrame(rings[i]->data(), 4, DefaultViewArea);
        const auto seen = std::as_const(*everyFrame).SpectrumDb();
        sometimes->AnalyseFrame(rings[i]->data(), 4, DefaultViewArea);
        if (i == 1 || i == 4) {
            EXPECT_NE(seen[700], 0.0f);
            EXPECT_EQ(seen, std::as_const(*sometimes).SpectrumDb()) << i;
        }
    }
    // A silent frame keeps the spectra of the frame before.
    const std::vector<int16_t> silence(RingSamples, 0);
    sometimes->AnalyseFrame(quiet.data(), 4, DefaultViewArea);
    sometimes->AnalyseFrame(silence.data(), 4, DefaultViewArea);
    everyFrame->AnalyseFrame(quiet.data(), 4, DefaultViewArea);
    EXPECT_EQ(everyFrame->SpectrumDb(), sometimes->SpectrumDb());
}

TEST(Frame, LevelGate)
{
    const struct {
        int sample;
        int level;
        bool analysed;
    } cases[] = {{0, 0, false},      {983, 2, false},  {-983, 2, false}, {984, 3, true},
                 {-984, 3, true},    {16384, 50, true}, {32767, 100, true},
                 {-32768, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        // One loud sample somewhere inside the frame ending with buffer 5, over quiet noise.
        auto ring = Noise(RingSamples, 300, 3);
        ring[5 * BufferSamples - 1000] = static_cast<int16_t>(c.sample);
        auto engine = std::make_unique<VoiceEngine>();
        VoiceResult previous;
        previous.pitchHz = 77;
        previous.pitchScore = 66;
        previous.candidates[0] = {{1111, 555}, 60};
        previous.candidates[1] = {{2222, 444}, 30};
        engine->SetResult(previous);
        std::fill(engine->SpectrumDb().begin(), engine->SpectrumDb().end(), 123.0f);

        engine->AnalyseFrame(ring.data(), 5, DefaultViewArea);
        const VoiceResult& r = engine->Result();
        EXPECT_EQ(r.level, c.level);
        EXPECT_EQ(engine->SpectrumDb()[100] != 123.0f, c.analysed);
        if (!c.analysed) {
            // Below the gate: no pitch, no confidence, the old points kept.
            EXPECT_EQ(r.pitchHz, 0);
            EXPECT_EQ(r.pitchScore, 0);
            for (int s = 0; s < 3; ++s) {
                EXPECT_EQ(r.candidates[s].confidence, 0);
                EXPECT_EQ(r.candidates[s].point, previous.candidates[s].point);
            }
        } else {
            EXPECT_GE(r.pitchHz, 64);
        }
    }
}

TEST(Frame, ToneAtABinCentrePeaksThereWhateverItsAmplitude)
{
    for (int bin : {40, 150, 600}) {
        float reference = 0;
        for (double amplitude : {1500.0, 9000.0, 30000.0}) {
            SCOPED_TRACE(::testing::Message() << "bin " << bin << ", amplitude " << amplitude);
            std::vector<int16_t> ring(RingSamples);
            for (int n = 0; n < RingSamples; ++n)
                ring[n] = static_cast<int16_t>(std::lround(
                    amplitude * std::sin(2 * 3.14159265358979 * bin * n / 2048.0 + 0.3)));
            auto engine = std::make_unique<VoiceEngine>();
            engine->AnalyseFrame(ring.data(), 9, DefaultViewArea);
            const auto& lin = engine->SpectrumLinear();
            const auto top = std::max_element(lin.begin(), lin.end()) - lin.begin();
            EXPECT_EQ(top, bin);
            if (reference == 0)
                reference = lin[bin];
            EXPECT_NEAR(lin[bin], reference, reference * 2e-3);
            EXPECT_NEAR(engine->SpectrumDb()[bin], 20 * std::log10(lin[bin]), 1e-3);
        }
    }
}

// A 120 Hz impulse train through resonances at 700, 1200 and 2500 Hz (bandwidths 100, 110
// and 150 Hz) at half of full scale, fed buffer by buffer as the capture thread fills the ring.
TEST(Frame, SyntheticVowel)
{
    const auto vowel = SyntheticVowel(RingSamples * 2);
    std::vector<int16_t> ring(RingSamples, 0);
    auto engine = std::make_unique<VoiceEngine>();
    for (int k = 0; k < 2 * RingBuffers; ++k) {
        const int b = k % RingBuffers;
        std::copy_n(vowel.begin() + k * BufferSamples, BufferSamples,
                    ring.begin() + b * BufferSamples);
        engine->AnalyseFrame(ring.data(), b, DefaultViewArea);
        if (k < 3)
            continue;  // the frame still holds start-up zeros
        SCOPED_TRACE(k);
        const VoiceResult& r = engine->Result();
        EXPECT_EQ(r.level, 50);
        EXPECT_EQ(r.pitchHz, 120);
        EXPECT_GT(r.pitchScore, 80);
        EXPECT_NEAR(r.candidates[0].point.x, 1200, 30);
        EXPECT_NEAR(r.candidates[0].point.y, 700, 30);
        EXPECT_GT(r.candidates[0].confidence, 40);
        EXPECT_LE(r.candidates[0].confidence + r.candidates[1].confidence
                      + r.candidates[2].confidence,
                  100);
    }

    // Falling silent keeps the voiced points but shows nothing.
    const VoiceResult voiced = engine->Result();
    std::fill(ring.begin(), ring.end(), 0);
    engine->AnalyseFrame(ring.data(), 4, DefaultViewArea);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(engine->Result().candidates[s].point, voiced.candidates[s].point);
        EXPECT_EQ(engine->Result().candidates[s].confidence, 0);
    }
}

TEST(Frame, AnalysisMakesNoHeapAllocation)
{
    const auto vowel = SyntheticVowel(RingSamples);
    const std::vector<int16_t> silence(RingSamples, 0);
    auto engine = std::make_unique<VoiceEngine>();
    engine->AnalyseFrame(vowel.data(), 0, DefaultViewArea);
    const long before = allocations.load();
    for (int b = 0; b < RingBuffers; ++b) {
        engine->AnalyseFrame(vowel.data(), b, DefaultViewArea);
        engine->AnalyseFrame(silence.data(), b, DefaultViewArea);
    }
    EXPECT_EQ(allocations.load(), before);
}

// Engines made and run on several threads at once share the one transform plan safely.
TEST(Frame, EnginesOnSeveralThreadsAgree)
{
    const auto vowel = SyntheticVowel(RingSamples);
    VoiceResult results[4];
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&vowel, &result] {
            auto engine = std::make_unique<VoiceEngine>();
            for (int b = 0; b < RingBuffers; ++b)
                engine->AnalyseFrame(vowel.data(), b, DefaultViewArea);
            result = engine->Result();
        });
    }
    for (auto& t : threads)
        t.join();
    for (const auto& result : results)
        EXPECT_EQ(result, results[0]);
    EXPECT_EQ(results[0].pitchHz, 120);
}

} // namespace
