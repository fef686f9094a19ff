// Which frames a captured vowel averages: the steady part of its voiced runs, the same for
// the live capture and a recording's stretch.
#include "annotations/VowelCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One analysed frame as the chart gets it (the default view area: F2 across, F1 down), and
// whether the capture should average it.
struct Frame {
    int f1, f2;
    int confidence;   // below MarkerConfidence: no marker
    bool kept;
};

VoiceResult Result(const Frame& f)
{
    VoiceResult r{150, 80, 40, {}};
    r.candidates[0] = {HzPoint{f.f2, f.f1}, f.confidence};
    return r;
}

std::vector<Frame> Glide(int frames)
{
    std::vector<Frame> glide;
    for (int k = 0; k < frames; ++k)
        glide.push_back({300 + 20 * k, 2200 - 60 * k, 70, k > 0 && k < frames - 1});
    return glide;
}

struct Case {
    std::string name;
    std::vector<Frame> frames;
};

std::vector<Case> Cases()
{
    return {
        // A woman's "heed" (Precise method): voicing begins on a transition from /h/, the vowel's
        // frames lie at F1 256-326 Hz, and the /d/'s closure ends it with a frame at F1 1686 Hz.
        {"heed",
         {{150, 500, 0, false},
          {420, 2050, 45, false},
          {300, 2450, 80, true}, {256, 2380, 82, true}, {318, 2600, 85, true}, {290, 2300, 84, true},
          {326, 2700, 80, true}, {270, 2520, 83, true}, {305, 2480, 86, true}, {284, 2650, 81, true},
          {262, 2410, 84, true}, {312, 2550, 80, true}, {295, 2330, 79, true}, {279, 2620, 78, true},
          {1686, 1750, 35, false},
          {150, 500, 0, false}}},
        // The /d/ frame after a frame without a marker is a run of its own, all onset and offset;
        // the vowel's last frame is its run's offset.
        {"heed, the consonant apart",
         {{420, 2050, 45, false}, {300, 2450, 80, true}, {256, 2380, 82, true}, {318, 2600, 85, true},
          {290, 2300, 84, true}, {326, 2700, 80, false}, {150, 500, 10, false}, {1686, 1750, 35, false}}},
        // Within a few hertz of each other: the floor on the deviation keeps them all.
        {"steady vowel",
         {{500, 1500, 70, false}, {500, 1500, 70, true}, {500, 1500, 70, true}, {506, 1500, 70, true},
          {500, 1512, 70, true}, {494, 1500, 70, true}, {500, 1500, 70, true}, {500, 1500, 70, true},
          {500, 1500, 70, true}, {500, 1500, 70, false}}},
        // A stray in the middle of the vowel is left out by its distance from the median.
        {"stray mid-vowel",
         {{700, 1200, 70, false}, {690, 1180, 70, true}, {710, 1220, 70, true}, {700, 1200, 70, true},
          {1650, 2900, 30, false}, {705, 1190, 70, true}, {695, 1210, 70, true}, {700, 1200, 70, false}}},
        // As few frames as make a target: none to spare for onset and offset.
        {"MinFrames frames",
         {{400, 1000, 70, true}, {410, 1020, 70, true}, {420, 1040, 70, true}}},
        // F1 and F2 move steadily all along: no frame is far from the median.
        {"slow glide", Glide(21)},
    };
}

VowelTarget Expected(const std::vector<Frame>& frames)
{
    SpreadAccumulator spread;
    int captured = 0;
    for (const Frame& f : frames) {
        if (f.confidence < MarkerConfidence)
            continue;
        ++captured;
        if (f.kept)
            spread.Add(f.f1, f.f2);
    }
    VowelTarget t = spread.Result("v", VowelTarget::Kind::Target);
    t.leftOut = captured - t.count;
    return t;
}

} // namespace

TEST(VowelCapture, AveragesTheSteadyPartOfTheVowel)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        VowelCapture live;
        VowelCapture stretch;
        live.Start();
        for (const Frame& f : c.frames) {
            EXPECT_FALSE(live.Add(Result(f), DefaultViewArea));
            stretch.Take(Result(f), DefaultViewArea);
        }
        const VowelTarget expected = Expected(c.frames);
        ASSERT_GE(expected.count, VowelCapture::MinFrames);
        for (const VowelCapture* capture : {&live, &stretch}) {
            ASSERT_TRUE(capture->Enough());
            const VowelTarget got = capture->Result("v", VowelTarget::Kind::Target);
            EXPECT_EQ(got.count, expected.count);
            EXPECT_EQ(got.Captured(), expected.Captured());
            EXPECT_NEAR(got.f1, expected.f1, 1e-9);
            EXPECT_NEAR(got.f2, expected.f2, 1e-9);
            EXPECT_NEAR(got.sdF1, expected.sdF1, 1e-9);
            EXPECT_NEAR(got.sdF2, expected.sdF2, 1e-9);
            EXPECT_NEAR(got.correlation, expected.correlation, 1e-9);
        }
    }
}

// The numbers: the vowel's own frames, not 422 +- 454 Hz.
TEST(VowelCapture, GivesAHeedItsVowelsSpread)
{
    const std::vector<Frame> heed = Cases()[0].frames;
    VowelCapture capture;
    for (const Frame& f : heed)
        capture.Take(Result(f), DefaultViewArea);
    const VowelTarget t = capture.Result("heed", VowelTarget::Kind::Target);
    EXPECT_EQ(t.count, 12);
    EXPECT_EQ(t.Captured(), 14);
    EXPECT_GT(t.f1, 256);
    EXPECT_LT(t.f1, 326);
    EXPECT_LT(t.sdF1, 40);
}

// Each capture starts afresh: its first frame begins a run even when the one before was
// stopped in the middle of a vowel.
TEST(VowelCapture, StartsEachCaptureAfresh)
{
    const std::vector<Frame> heed = Cases()[0].frames;
    VowelCapture capture;
    capture.Start();
    for (int k = 0; k < 8; ++k)
        capture.Add(Result(heed[k]), DefaultViewArea);
    capture.Stop();
    capture.Start();
    EXPECT_EQ(capture.Count(), 0);
    const std::vector<Frame> steady = Cases()[2].frames;
    for (const Frame& f : steady)
        capture.Add(Result(f), DefaultViewArea);
    const VowelTarget t = capture.Result("v", VowelTarget::Kind::Target);
    EXPECT_EQ(t.count, Expected(steady).count);
    EXPECT_EQ(t.Captured(), Expected(steady).Captured());
}
