// The frames of a stretch of a recording are the batch analyzer's frames of the same file:
// the same results, frame for frame, and so the same mean for each of two vowels.
#include "analysis/FrameFeeder.h"
#include "cli/BatchAnalyzer.h"
#include "core/Frame.h"
#include "core/VowelTargets.h"

#include "support/PrivatePulse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

constexpr std::array<double, 3> VowelA{700.0, 1200.0, 2500.0};
constexpr std::array<double, 3> VowelB{300.0, 2300.0, 3000.0};
constexpr std::array<double, 3> Bandwidths{90.0, 110.0, 160.0};

std::vector<int16_t> TwoVowels()
{
    std::vector<int16_t> sound = VowelSecond(SampleRate, 120.0, 0.5, VowelA, Bandwidths);
    const std::vector<int16_t> b = VowelSecond(SampleRate, 120.0, 0.5, VowelB, Bandwidths);
    sound.insert(sound.end(), b.begin(), b.end());
    return sound;
}

struct BatchFrame {
    double seconds;
    VoiceResult result;
};

// What the batch analyzer writes for the samples, read back from its CSV.
std::vector<BatchFrame> BatchFrames(const std::vector<int16_t>& samples, const Rect& viewArea)
{
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        AnalyseOptions options;
        options.viewArea = viewArea;
        FrameWriter writer(out, OutputFormat::Csv, false);
        FrameFeeder feeder(options.method, options.viewArea, options.hop);
        feeder.SetFrameHandler([&writer](const VoiceResult& r, int64_t fed) {
            writer.Frame(static_cast<double>(fed) / SampleRate, r);
        });
        feeder.Push(samples.data(), samples.size());
        writer.Flush();
    }
    std::fclose(out);
    std::vector<BatchFrame> frames;
    std::istringstream lines(std::string(text, size));
    std::free(text);
    for (std::string line; std::getline(lines, line);) {
        BatchFrame f{};
        auto& r = f.result;
        auto& c = r.candidates;
        if (std::sscanf(line.c_str(), "%lf,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &f.seconds, &r.level, &r.pitchHz,
                        &r.pitchScore, &c[0].point.x, &c[0].point.y, &c[0].confidence, &c[1].point.x, &c[1].point.y,
                        &c[1].confidence, &c[2].point.x, &c[2].point.y, &c[2].confidence) == 13)
            frames.push_back(f);
    }
    return frames;
}

TEST(RecordingStretch, GivesTheBatchAnalyzersFramesAndMeans)
{
    const std::vector<int16_t> sound = TwoVowels();
    const Rect viewArea = DefaultViewArea;
    const std::vector<BatchFrame> batch = BatchFrames(sound, viewArea);
    ASSERT_GT(batch.size(), 10u);
    const struct {
        double start, end;
        std::array<double, 3> vowel;
    } stretches[] = {{0.5, 0.9, VowelA}, {1.5, 1.95, VowelB}};
    for (const auto& s : stretches) {
        const std::vector<VoiceResult> got = StretchResults(sound, s.start, s.end, viewArea, AnalysisMethod::Standard);
        SpreadAccumulator expected, mean;
        std::vector<VoiceResult> want;
        for (const BatchFrame& f : batch) {
            if (f.seconds >= s.start - 1e-4 && f.seconds <= s.end + 1e-4)
                want.push_back(f.result);
        }
        ASSERT_EQ(got, want) << s.start;
        for (const VoiceResult& r : got) {
            const HzPoint p = r.candidates[0].point;
            const bool f1Vertical = F1IsVertical(viewArea);
            mean.Add(f1Vertical ? p.y : p.x, f1Vertical ? p.x : p.y);
        }
        const VowelTarget t = mean.Result("", VowelTarget::Kind::Target);
        EXPECT_NEAR(t.f1, s.vowel[0], 80) << s.start;
        EXPECT_NEAR(t.f2, s.vowel[1], 150) << s.start;
    }
}

TEST(RecordingStretch, PastTheEndOrBeforeTheFirstFrameGivesNothing)
{
    const std::vector<int16_t> sound = TwoVowels();
    EXPECT_TRUE(StretchResults(sound, 2.5, 3.0, DefaultViewArea, AnalysisMethod::Standard).empty());
    EXPECT_TRUE(StretchResults(sound, 0.0, 0.05, DefaultViewArea, AnalysisMethod::Standard).empty());
}

// The microphone's road: capture writes each buffer into the live ring and the report names
// it; a recording's road: the same samples pushed. Both give the same frames, for each method.
TEST(FrameFeeder, LiveRingAndPushedSamplesGiveTheSameFrames)
{
    const std::vector<int16_t> sound = TwoVowels();
    for (const AnalysisMethod method : {AnalysisMethod::Standard, AnalysisMethod::Precise}) {
        std::vector<VoiceResult> pushed, live;
        FrameFeeder recording(method, DefaultViewArea);
        recording.SetFrameHandler([&](const VoiceResult& r, int64_t) { pushed.push_back(r); });
        recording.Push(sound.data(), sound.size());

        FrameFeeder microphone(method, DefaultViewArea);
        microphone.SetFrameHandler([&](const VoiceResult& r, int64_t) { live.push_back(r); });
        std::vector<int16_t> ring(RingSamples, 0);
        for (std::size_t at = 0; at + BufferSamples <= sound.size(); at += BufferSamples) {
            const int buffer = static_cast<int>(at / BufferSamples % RingBuffers);
            std::copy_n(sound.begin() + static_cast<std::ptrdiff_t>(at), BufferSamples, ring.begin() + buffer * BufferSamples);
            microphone.FrameEndingWith(ring.data(), buffer);
        }
        ASSERT_GT(live.size(), 10u);
        EXPECT_EQ(live, pushed) << static_cast<int>(method);
    }
}

} // namespace
