#include "core/ViewRanges.h"

#include <gtest/gtest.h>

// A preset keeps the view area's orientation: the same axis carries F1, and each axis runs
// the way it ran.
TEST(ViewAreaFor, KeepsWhichAxisCarriesF1AndEachDirection)
{
    const FormantRanges woman = PresetRanges(VoicePreset::Woman);
    const struct {
        Rect current;
        Rect expected;
    } cases[] = {
        {DefaultViewArea, {3000, 250, 700, 1000}},          // F2 falling left to right, F1 down
        {{700, 750, 2500, 200}, {700, 1000, 3000, 250}},    // both axes turned round
        {{200, 2500, 750, 700}, {250, 3000, 1000, 700}},    // F1 on the horizontal axis
    };
    for (const auto& c : cases) {
        const auto area = ViewAreaFor(woman, c.current);
        ASSERT_TRUE(area);
        EXPECT_EQ(*area, c.expected);
        EXPECT_EQ(F1IsVertical(*area), F1IsVertical(c.current));
    }
    // Ranges whose F1 edges sum higher than F2's would swap the axes: refused.
    EXPECT_FALSE(ViewAreaFor(FormantRanges{2000, 3000, 300, 900}, DefaultViewArea));
}

TEST(PresetRanges, GrowFromMenToChildren)
{
    const FormantRanges man = PresetRanges(VoicePreset::Man);
    const FormantRanges child = PresetRanges(VoicePreset::Child);
    EXPECT_LT(man.f1High, child.f1High);
    EXPECT_LT(man.f2High, child.f2High);
    for (VoicePreset p : {VoicePreset::Man, VoicePreset::Woman, VoicePreset::Child})
        EXPECT_TRUE(ViewAreaFor(PresetRanges(p), DefaultViewArea));
}

TEST(FitRanges, HoldsThePointsWithAMarginOnRoundFrequencies)
{
    EXPECT_FALSE(FitRanges({}));
    // F1 280-760 (span 480: margin 78), F2 900-2300 (span 1400: margin 170).
    const auto fit = FitRanges({{280, 2300}, {760, 1200}, {500, 900}});
    ASSERT_TRUE(fit);
    EXPECT_EQ(*fit, (FormantRanges{200, 850, 700, 2500}));

    // One point: the spans grow to their least; never below 50 Hz.
    const auto one = FitRanges({{100, 1000}});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->f1Low, 50);
    EXPECT_GE(one->f1High - one->f1Low, 200);
    EXPECT_GE(one->f2High - one->f2Low, 400);
    EXPECT_LE(one->f2Low, 1000);
    EXPECT_GE(one->f2High, 1000);
}

TEST(FitRanges, LeavesStrayFramesOutWhenAskedTo)
{
    std::vector<std::array<double, 2>> frames;
    for (int k = 0; k < 98; ++k)
        frames.push_back({300.0 + k * 4, 1000.0 + k * 15});
    frames.push_back({2500, 4000});   // a stray reading each way
    frames.push_back({60, 300});
    const auto all = FitRanges(frames);
    const auto trimmed = FitRanges(frames, 0.02);
    ASSERT_TRUE(all && trimmed);
    EXPECT_GT(all->f1High, 2500);
    EXPECT_LE(trimmed->f1High, 800);
    EXPECT_GT(trimmed->f1Low, 150);
    EXPECT_LT(trimmed->f2High, 2800);
}
