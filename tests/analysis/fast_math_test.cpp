// The vectorisable logarithm and exponential against the C library, in units in the last place.

#include "analysis/FastMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Distance in representable floats between two finite values.
int64_t UlpDistance(float a, float b)
{
    auto key = [](float v) {
        const int32_t i = std::bit_cast<int32_t>(v);
        return i < 0 ? int64_t{INT32_MIN} - i : int64_t{i};
    };
    const int64_t d = key(a) - key(b);
    return d < 0 ? -d : d;
}

// Every 97th float from lo to hi, so that each binade is sampled densely.
template <class F>
int64_t WorstUlps(float lo, float hi, F&& check)
{
    int64_t worst = 0;
    for (uint32_t b = std::bit_cast<uint32_t>(lo); b <= std::bit_cast<uint32_t>(hi); b += 97)
        worst = std::max(worst, check(std::bit_cast<float>(b)));
    return worst;
}

TEST(FastMath, LogarithmWithinTwoUlpsOverTheRangeInUse)
{
    const struct {
        float lo, hi;
    } ranges[] = {{1e-6f, 1e-3f}, {0.5f, 2.0f}, {2.0f, 1e6f}, {1e6f, 3e38f}};
    for (const auto& r : ranges) {
        const int64_t worst = WorstUlps(r.lo, r.hi, [](float x) {
            return UlpDistance(fastmath::Ln(x), std::log(x));
        });
        EXPECT_LE(worst, 2) << r.lo << " to " << r.hi;
    }
    // Close to 1 the result is tiny: compare relative error instead of ulps of the input.
    for (float x : {0.9999999f, 1.0000001f, 1.0f}) {
        const double exact = std::log(static_cast<double>(x));
        EXPECT_NEAR(fastmath::Ln(x), exact, std::fabs(exact) * 2.5e-7) << x;
    }
}

TEST(FastMath, LogarithmSpecialValuesFollowTheLibrary)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(fastmath::Ln(inf), inf);
    EXPECT_EQ(fastmath::Ln(0.0f), -inf);
    EXPECT_TRUE(std::isnan(fastmath::Ln(-1.0f)));
    EXPECT_TRUE(std::isnan(fastmath::Ln(std::nanf(""))));
}

TEST(FastMath, ExponentialWithinTwoUlpsAndSaturatesLikeTheLibrary)
{
    const struct {
        float lo, hi;
    } ranges[] = {{-87.0f, -1.0f}, {-1.0f, -1e-6f}, {1e-6f, 1.0f}, {1.0f, 88.7f}};
    for (const auto& r : ranges) {
        // Negative floats order the other way in their bit patterns.
        const float lo = r.lo < 0 ? r.hi : r.lo;
        const float hi = r.lo < 0 ? r.lo : r.hi;
        const int64_t worst = WorstUlps(lo, hi, [](float x) {
            return UlpDistance(fastmath::Exp(x), std::exp(x));
        });
        EXPECT_LE(worst, 2) << r.lo << " to " << r.hi;
    }
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(fastmath::Exp(0.0f), 1.0f);
    EXPECT_EQ(fastmath::Exp(89.0f), inf);
    EXPECT_EQ(fastmath::Exp(inf), inf);
    EXPECT_EQ(fastmath::Exp(-200.0f), 0.0f);
    EXPECT_EQ(fastmath::Exp(-inf), 0.0f);
    EXPECT_TRUE(std::isnan(fastmath::Exp(std::nanf(""))));
}

} // namespace
