#include "Accuracy.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// Least share of frames with both formants within 10 % on the quick set, per band of
// F0Bands (100 to 300 Hz), a few frames below the measured figures (100, 100, 100, 100 and
// 97.8 %; a frame is 1.1 % of a band), so that a real loss shows and noise does not.
constexpr double PreciseMinimumHitShare[] = {0.97, 0.97, 0.97, 0.95, 0.90};
// Pitch within 1 % in all but a few frames of every band (measured: all of them), and median
// formant errors well inside what users see as the right place (measured: F1 at most 13 Hz,
// F2 at most 25 Hz in every band).
constexpr double PreciseMinimumPitchShare = 0.97;
constexpr double PreciseLargestF1Median = 20;
constexpr double PreciseLargestF2Median = 35;

// The standard method's hit shares on the quick set as measured, per band of F0Bands. The
// method is finished: a change beyond the tolerance (about two frames of a band's 90) means
// its results changed.
struct Recorded {
    const char* setup;
    double hitShare[5];
};
constexpr Recorded StandardHitShares[] = {
    {"standard", {0.544, 0.411, 0.333, 0.356, 0.200}},
    {"standard-wide", {0.478, 0.622, 0.667, 0.500, 0.278}},
};
constexpr double StandardTolerance = 0.025;

static_assert(std::size(PreciseMinimumHitShare) == std::size(F0Bands));

class QuickSet : public testing::Test {
protected:
    static void SetUpTestSuite() { figures = new std::vector<BandFigures>(SteadyFigures(true)); }
    static void TearDownTestSuite()
    {
        delete figures;
        figures = nullptr;
    }

    static const BandFigures* Find(const std::string& setup, int band)
    {
        for (const BandFigures& b : *figures)
            if (b.setup == setup && b.band == band)
                return &b;
        return nullptr;
    }

    static std::vector<BandFigures>* figures;
};

std::vector<BandFigures>* QuickSet::figures = nullptr;

} // namespace

TEST_F(QuickSet, PreciseHitsEnoughFramesInEveryBand)
{
    for (size_t i = 0; i < std::size(F0Bands); ++i) {
        const BandFigures* b = Find("precise", F0Bands[i]);
        ASSERT_NE(b, nullptr) << F0Bands[i];
        EXPECT_GE(b->hitShare, PreciseMinimumHitShare[i]) << "F0 band " << F0Bands[i] << " Hz";
        EXPECT_GE(b->pitchShare, PreciseMinimumPitchShare) << "F0 band " << F0Bands[i] << " Hz";
        EXPECT_LE(b->f1Median, PreciseLargestF1Median) << "F0 band " << F0Bands[i] << " Hz";
        EXPECT_LE(b->f2Median, PreciseLargestF2Median) << "F0 band " << F0Bands[i] << " Hz";
    }
}

TEST_F(QuickSet, StandardFiguresUnchanged)
{
    for (const Recorded& r : StandardHitShares) {
        for (size_t i = 0; i < std::size(F0Bands); ++i) {
            const BandFigures* b = Find(r.setup, F0Bands[i]);
            ASSERT_NE(b, nullptr) << r.setup << " " << F0Bands[i];
            EXPECT_NEAR(b->hitShare, r.hitShare[i], StandardTolerance)
                << r.setup << ", F0 band " << F0Bands[i] << " Hz";
        }
    }
}

// The scoring rules on hand-made frames: the 10 % and 1 % + 0.5 Hz limits, the marker
// threshold and the swap test.
TEST(AccuracyScoring, FrameVerdicts)
{
    struct Case {
        const char* what;
        int32_t f1, f2, confidence, pitch;
        bool hit, pitchHit, swapped;
    };
    // Truth: F1 500, F2 1500, pitch 200.
    const Case cases[] = {
        {"exact", 500, 1500, 80, 200, true, true, false},
        {"both at the 10 % edge", 550, 1350, 20, 202, true, true, false},
        {"F1 just outside", 551, 1500, 80, 200, false, true, false},
        {"F2 just outside", 500, 1651, 80, 200, false, true, false},
        {"no marker", 500, 1500, 19, 200, false, true, false},
        {"pitch at 1 % plus rounding", 500, 1500, 80, 197, true, false, false},
        {"pitch within rounding", 500, 1500, 80, 198, true, true, false},
        {"formants swapped", 1500, 500, 80, 200, false, true, true},
        {"F2 taken for F1", 1400, 1500, 80, 200, false, true, true},
        {"swap without a marker", 1500, 500, 10, 0, false, false, false},
    };
    for (const Case& c : cases) {
        FrameRecord f;
        f.f1True = 500;
        f.f2True = 1500;
        f.pitchTrue = 200;
        f.f1 = c.f1;
        f.f2 = c.f2;
        f.confidence = c.confidence;
        f.pitchHz = c.pitch;
        EXPECT_EQ(f.Hit(), c.hit) << c.what;
        EXPECT_EQ(f.PitchHit(), c.pitchHit) << c.what;
        EXPECT_EQ(f.Swapped(), c.swapped) << c.what;
    }
}

// F1 and F2 are read from the axis the view area gives them: a clear vowel analysed with
// the view area turned round still hits.
TEST(AccuracyScoring, ReadsFormantsInTheViewAreasOrientation)
{
    const std::vector<TestVowel> vowels = {
        {150, {}, VowelSpec::Steady(150, 700, 1200, 9)}};
    const std::vector<EngineSetup> setups = {
        {"upright", AnalysisMethod::Standard, WideViewArea},
        {"turned", AnalysisMethod::Standard,
         Rect{WideViewArea.top, WideViewArea.left, WideViewArea.bottom, WideViewArea.right}}};
    const auto frames = Evaluate(vowels, setups, {});
    const auto figures = SummariseBands(frames, vowels, setups);
    ASSERT_EQ(figures.size(), 4u); // band 150 and all, per setup
    EXPECT_GT(figures[0].hitShare, 0.8);
    EXPECT_DOUBLE_EQ(figures[2].hitShare, figures[0].hitShare);
}
