/*
 * Checks the arithmetic that turns points on a picture and typed frequencies into the frequencies
 * at its two edges, together with the guards that refuse input too close to calculate with. Most
 * tests are tables: a struct describes one row, a parameterised fixture hands it to a single test
 * body, and the row's name becomes the end of the test's name. The tests share no state, so rows
 * can be added or reordered freely.
 */
#include "core/Calibration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The position r is a fraction of the way from nearEdge to farEdge: 0 is the near edge, 1 the far
// one. The near edge may hold the higher frequency.
struct EstimateCase {
    // Must be unique within its table and made of letters, digits and underscores, because
    // googletest builds the test name from it.
    const char* name;
    float r;
    int32_t nearEdge;
    int32_t farEdge;
    int32_t expected;
};

class EstimateTest : public testing::TestWithParam<EstimateCase> {};

TEST_P(EstimateTest, ProposesTheFrequencyBetweenTheEdges)
{
    const EstimateCase& c = GetParam();
    EXPECT_EQ(RescaleEstimate(c.r, c.nearEdge, c.farEdge), c.expected);
}

// The estimate is nearEdge + r * (farEdge - nearEdge), so the falling axis gives 3000 + 0.25 *
// -2000 = 2500. Results are held within 100 to 5000: 0.01 of 4000 is 40 and becomes 100, while
// 4000 + 0.5 * 6000 = 7000 becomes 5000.
INSTANTIATE_TEST_SUITE_P(Calibration, EstimateTest,
                         testing::Values(EstimateCase{"middle", 0.5f, 0, 2000, 1000},
                                         EstimateCase{"falling_axis", 0.25f, 3000, 1000, 2500},
                                         EstimateCase{"40_Hz_shown_as_100", 0.01f, 0, 4000, 100},
                                         EstimateCase{"exactly_100", 0.0f, 100, 1000, 100},
                                         EstimateCase{"7000_Hz_shown_as_5000", 0.5f, 4000, 10000, 5000},
                                         EstimateCase{"truncated_toward_zero", 0.333f, 0, 1000, 333}),
                         [](const testing::TestParamInfo<EstimateCase>& info) { return info.param.name; });

struct EdgesCase {
    const char* name;
    float r1;
    float r2;
    int32_t f1;
    int32_t f2;
    int32_t nearEdge;
    int32_t farEdge;
};

class EdgesTest : public testing::TestWithParam<EdgesCase> {};

// Two clicked points and their typed frequencies give the frequencies at the picture's edges.
TEST_P(EdgesTest, ExtrapolatesToThePictureEdges)
{
    const EdgesCase& c = GetParam();
    RescaleRequest request;
    request.r1 = c.r1;
    request.r2 = c.r2;
    request.f1 = c.f1;
    request.f2 = c.f2;
    const RescaleEdges edges = ComputeRescaleEdges(request);
    EXPECT_EQ(edges.nearEdge, c.nearEdge);
    EXPECT_EQ(edges.farEdge, c.farEdge);
}

// In the worked example 1200 Hz are lost over 0.75 of the picture, a slope of -1600 for the whole
// width. The near edge is then 2000 + 0.125 * 1600 = 2200 and the far edge 2200 - 1600 = 600.
// Swapping both points must give the same edges. These fractions are exact in binary, so rounding
// of the inputs doesn't disturb the integer comparison.
INSTANTIATE_TEST_SUITE_P(Calibration, EdgesTest,
                         testing::Values(EdgesCase{"worked_example", 0.125f, 0.875f, 2000, 800, 2200, 600},
                                         EdgesCase{"second_point_first", 0.875f, 0.125f, 800, 2000, 2200, 600},
                                         EdgesCase{"points_at_the_edges", 0.0f, 1.0f, 300, 900, 300, 900},
                                         EdgesCase{"rising_axis", 0.25f, 0.75f, 1000, 2000, 500, 2500}),
                         [](const testing::TestParamInfo<EdgesCase>& info) { return info.param.name; });

TEST(Calibration, AxisSetsItsOwnEdgesAndKeepsTheOthers)
{
    // Four different values, so that a swapped or overwritten field shows up in the comparison.
    const Rect scale{1, 2, 3, 4};
    EXPECT_EQ(ApplyRescaleEdges(scale, CalibrationAxis::Horizontal, {10, 20}), (Rect{10, 2, 20, 4}));
    EXPECT_EQ(ApplyRescaleEdges(scale, CalibrationAxis::Vertical, {10, 20}), (Rect{1, 10, 3, 20}));
}

struct DistanceCase {
    const char* name;
    float a;
    float b;
    bool tooClose;
};

class PointDistanceTest : public testing::TestWithParam<DistanceCase> {};

// 800 canvas pixels: the wizard refuses a second click 10 pixels from the first, either side,
// and takes one 20 pixels away.
TEST_P(PointDistanceTest, RefusesPointsCloserThanTwoHundredths)
{
    const DistanceCase& c = GetParam();
    EXPECT_EQ(RescalePointsTooClose(c.a, c.b), c.tooClose);
}

// On 800 pixels, 10 pixels are 0.0125, below the limit of 0.02, and 20 pixels are 0.025, above it.
// The row to the left makes sure that the sign of the difference doesn't matter.
INSTANTIATE_TEST_SUITE_P(Calibration, PointDistanceTest,
                         testing::Values(DistanceCase{"equal", 0.125f, 0.125f, true},
                                         DistanceCase{"10_px_apart", 0.125f, 0.1375f, true},
                                         DistanceCase{"10_px_to_the_left", 0.125f, 0.1125f, true},
                                         DistanceCase{"20_px_apart", 0.125f, 0.15f, false},
                                         DistanceCase{"far_apart", 0.125f, 0.875f, false}),
                         [](const testing::TestParamInfo<DistanceCase>& info) { return info.param.name; });

struct FrequencyCase {
    const char* name;
    int32_t f1;
    int32_t f2;
    bool tooClose;
};

class FrequencyDistanceTest : public testing::TestWithParam<FrequencyCase> {};

TEST_P(FrequencyDistanceTest, RefusesFrequenciesLessThanTenHertzApart)
{
    const FrequencyCase& c = GetParam();
    EXPECT_EQ(RescaleFrequenciesTooClose(c.f1, c.f2), c.tooClose);
}

// A difference of exactly 10 is accepted in both directions. The extremes differ by 4294967295,
// which would become -1 if wrapped to 32 bits and so pass for too close.
INSTANTIATE_TEST_SUITE_P(Calibration, FrequencyDistanceTest,
                         testing::Values(FrequencyCase{"equal", 1000, 1000, true},
                                         FrequencyCase{"1000_and_1005", 1000, 1005, true},
                                         FrequencyCase{"1000_and_995", 1000, 995, true},
                                         FrequencyCase{"1000_and_1010", 1000, 1010, false},
                                         FrequencyCase{"1000_and_990", 1000, 990, false},
                                         // The difference is taken in 64 bits: no overflow.
                                         FrequencyCase{"extremes", std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max(), false}),
                         [](const testing::TestParamInfo<FrequencyCase>& info) { return info.param.name; });

TEST(Calibration, RelativePositionIsPositionOverSize)
{
    // 100 / 800 is 0.125 and 525 / 600 is 0.875; these comparisons allow a few units of float
    // rounding, the one for size zero none.
    EXPECT_FLOAT_EQ(RescaleRelative(100, 800), 0.125f);
    EXPECT_FLOAT_EQ(RescaleRelative(525, 600), 0.875f);
    // A canvas without size gives the near edge instead of a division by zero.
    EXPECT_EQ(RescaleRelative(100, 0), 0.0f);
}

} // namespace
