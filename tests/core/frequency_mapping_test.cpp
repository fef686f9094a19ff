#include "core/FrequencyMapping.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

const Rect View{2500, 200, 700, 750};

struct MapCase {
    const char* name;
    bool toPixel;
    HzPoint in;
    HzPoint out;
};

TEST(MapPoint, DefaultViewOn600x550)
{
    const MapCase cases[] = {
        {"centre", true, {1600, 475}, {300, 275}},
        {"top left corner", false, {0, 0}, {2500, 200}},
        {"bottom right corner", false, {600, 550}, {700, 750}},
        {"one pixel in", false, {1, 1}, {2497, 201}},
        {"2499 truncates to 0", true, {2499, 200}, {0, 0}},
        {"2497 truncates to 1", true, {2497, 200}, {1, 0}},
        {"pixel 2", false, {2, 0}, {2494, 200}},
        // -33.3 truncates toward zero, not down to -34.
        {"left of the view", true, {2600, 150}, {-33, -50}},
    };
    for (const MapCase& c : cases) {
        const HzPoint got = c.toPixel ? HzToPixel(c.in, View, 600, 550) : PixelToHz(c.in, View, 600, 550);
        EXPECT_EQ(got, c.out) << c.name;
    }
}

TEST(MapPointF, AgreesWithTheChartsMappingUnrounded)
{
    const struct {
        const char* name;
        PointF in;
        RectF from;
        RectF to;
        PointF out;
    } cases[] = {
        {"centre of the default view", {1600, 475}, ToRectF(View), {0, 0, 600, 550}, {300, 275}},
        // Where HzToPixel truncates 2499 Hz to pixel 0, the smooth mapping keeps the third.
        {"between pixels on a falling axis", {2499, 200}, ToRectF(View), {0, 0, 600, 550}, {1.0 / 3, 0}},
        {"outside the view", {2600, 150}, ToRectF(View), {0, 0, 600, 550}, {-100.0 / 3, -50}},
        {"a picture's pixel to its hertz", {150, 225}, {0, 0, 600, 450}, ToRectF(BuiltinPictureArea), {1900, 550}},
    };
    for (const auto& c : cases) {
        const PointF got = MapPointF(c.in, c.from, c.to);
        EXPECT_DOUBLE_EQ(got.x, c.out.x) << c.name;
        EXPECT_DOUBLE_EQ(got.y, c.out.y) << c.name;
    }
}

TEST(MapPoint, QuotientIsRoundedToSinglePrecisionBeforeTruncation)
{
    // 2001 * 9999 / 2050 = 9759.9995 in double, which single precision rounds to 9760.
    HzPoint p{2001, 2001};
    MapPoint(p, Rect{0, 0, 2050, 2050}, Rect{0, 0, 9999, 9999});
    EXPECT_EQ(p, (HzPoint{9760, 9760}));
}

TEST(MapPoint, FarOffRectanglesSaturateInsteadOfOverflowing)
{
    // A calibration rectangle at the ends of the 32-bit range, mapped onto a canvas: the
    // differences alone exceed 32 bits.
    HzPoint p{INT32_MIN, INT32_MAX};
    MapPoint(p, Rect{INT32_MAX, INT32_MIN, INT32_MAX - 10, INT32_MIN + 10}, Rect{0, 0, 600, 550});
    EXPECT_EQ(p, (HzPoint{1 << 30, 1 << 30}));
    HzPoint q{INT32_MAX, INT32_MIN};
    MapPoint(q, Rect{INT32_MAX, INT32_MIN, INT32_MAX - 10, INT32_MIN + 10}, Rect{0, 0, 600, 550});
    EXPECT_EQ(q, (HzPoint{0, 0}));
}

TEST(MapPoint, DefaultViewAreaConstantMatches)
{
    EXPECT_EQ(DefaultViewArea, View);
}

struct ScaleCase {
    const char* name;
    float s;
    ScaleSpec expected;   // pixelsPerHz, label, mid, tick, fineGrid, grid
};

TEST(MakeScaleSpec, Table)
{
    const ScaleCase cases[] = {
        {"default width 600", 600.0f / -1800.0f, {600.0f / -1800.0f, -200, -100, -20, -100, -500}},
        {"default height 550", 1.0f, {1.0f, 50, 10, 5, 50, 200}},
        {"m stays 1", 2.0f, {2.0f, 20, 10, 2, 20, 100}},
        {"1.9 is not below 1.9", 1.9f, {1.9f, 20, 10, 2, 20, 100}},
        {"4 is not below 4", 4.0f, {4.0f, 10, 5, 1, 10, 50}},
        {"1.2 is not below 1.2", 1.2f, {1.2f, 50, 10, 5, 20, 100}},
        {"5.7 is not below 5.7", 5.7f, {5.7f, 10, 5, 1, 5, 20}},
        {"two decades", 0.05f, {0.05f, 1000, 500, 100, 1000, 5000}},
        // 0.08f * 10 is 0.79999995 in single precision, so a second decade is taken.
        {"0.08 falls short in single precision", 0.08f, {0.08f, 1000, 500, 100, 500, 2000}},
    };
    for (const ScaleCase& c : cases) {
        const ScaleSpec got = MakeScaleSpec(c.s);
        EXPECT_EQ(got.pixelsPerHz, c.expected.pixelsPerHz) << c.name;
        EXPECT_EQ(got.labelStep, c.expected.labelStep) << c.name;
        EXPECT_EQ(got.midStep, c.expected.midStep) << c.name;
        EXPECT_EQ(got.tickStep, c.expected.tickStep) << c.name;
        EXPECT_EQ(got.fineGridStep, c.expected.fineGridStep) << c.name;
        EXPECT_EQ(got.gridStep, c.expected.gridStep) << c.name;
    }
}

TEST(MakeScaleSpec, AxisSpecsOfTheDefaultView)
{
    EXPECT_NEAR(MakeXScale(View, 600).pixelsPerHz, -1.0 / 3.0, 1e-6);
    EXPECT_EQ(MakeXScale(View, 600).gridStep, -500);
    EXPECT_EQ(MakeYScale(View, 550).pixelsPerHz, 1.0f);
    EXPECT_EQ(MakeXScale(Rect{700, 200, 2500, 750}, 600).tickStep, 20);
}

TEST(MakeScaleSpec, DegenerateZoomEnds)
{
    // A zero-sized canvas must not hang the loop nor overflow the steps.
    const ScaleSpec s = MakeScaleSpec(0.0f);
    EXPECT_GT(s.tickStep, 0);
    EXPECT_GT(s.gridStep, 0);
    EXPECT_TRUE(RulerTicks(2500, 700, MakeScaleSpec(-0.0f)).size() <= 1);
}

std::vector<int32_t> Labels(const std::vector<RulerTick>& ticks)
{
    std::vector<int32_t> out;
    for (const RulerTick& t : ticks)
        if (t.labelled)
            out.push_back(t.hz);
    return out;
}

TEST(RulerTicks, FallingHorizontalAxis)
{
    const auto ticks = RulerTicks(View.left, View.right, MakeXScale(View, 600));
    ASSERT_EQ(ticks.size(), 90u);
    // 2500, on the edge of a falling axis, is drawn: a multiple of 100, not of 200.
    EXPECT_EQ(ticks.front(), (RulerTick{2500, 0, 10, false}));
    EXPECT_EQ(ticks[1], (RulerTick{2480, 6, 6, false}));
    EXPECT_EQ(ticks[5], (RulerTick{2400, 33, 12, true}));
    EXPECT_EQ(ticks.back(), (RulerTick{720, 593, 6, false}));
    EXPECT_EQ(Labels(ticks), (std::vector<int32_t>{2400, 2200, 2000, 1800, 1600, 1400, 1200, 1000, 800}));
}

TEST(RulerTicks, RisingVerticalAxis)
{
    const auto ticks = RulerTicks(View.top, View.bottom, MakeYScale(View, 550));
    // 200, on the edge of a rising axis, gets none.
    EXPECT_EQ(ticks.front(), (RulerTick{205, 5, 6, false}));
    EXPECT_EQ(ticks.back(), (RulerTick{745, 545, 6, false}));
    EXPECT_EQ(ticks[9], (RulerTick{250, 50, 12, true}));
    EXPECT_EQ(ticks[1].length, 10);   // 210
    const auto labels = Labels(ticks);
    EXPECT_EQ(labels.front(), 250);
    EXPECT_EQ(labels.back(), 700);
    EXPECT_EQ(labels.size(), 10u);
}

TEST(RulerTicks, LongestTickIsTheLabelledOnes)
{
    EXPECT_EQ(LongestTick({}), 0);
    EXPECT_EQ(LongestTick(RulerTicks(View.left, View.right, MakeXScale(View, 600))), 12);
    // No labelled tick among them: the longest is a mid tick.
    EXPECT_EQ(LongestTick({RulerTick{205, 5, 6, false}, RulerTick{210, 10, 10, false}}), 10);
}

TEST(RulerTicks, RisingHorizontalAxisSkipsBothEdges)
{
    const Rect rising{700, 200, 2500, 750};
    const auto ticks = RulerTicks(rising.left, rising.right, MakeXScale(rising, 600));
    EXPECT_EQ(ticks.front().hz, 720);
    EXPECT_EQ(ticks.back().hz, 2480);
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end(),
                               [](const RulerTick& a, const RulerTick& b) { return a.position < b.position; }));
}

} // namespace
