// The vectorisable logarithm and exponential against the C library, in units in the last place,
// and the division by a reciprocal against plain division.

#include "analysis/FastMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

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

// The product with the reciprocal must give the quotient bit for bit, not nearly: divisors
// from the engine's level range and elsewhere, numerators across many binades, and the
// numerators just around those whose quotients lie nearest to a midpoint between floats.
TEST(FastMath, DivisionByReciprocalIsTheQuotientExactly)
{
    std::mt19937 random(11);
    std::vector<float> divisors = {1.0f, 3.0f, 0.3f, 7.999999f, 8388607.0f, 1e-30f, 1e30f};
    for (int peak : {983, 984, 9830, 32767})
        divisors.push_back(static_cast<float>(peak / 32767.0 * 2048.0 * 0.00015));
    std::uniform_real_distribution<float> spread(0.005f, 10.0f);
    for (int i = 0; i < 40; ++i)
        divisors.push_back(spread(random));
    std::uniform_int_distribution<uint32_t> anyBits(0, 0x7f7fffff); // every finite x >= 0
    for (float d : divisors) {
        const double reciprocal = 1.0 / static_cast<double>(d);
        int wrong = 0;
        auto check = [&](float x) {
            if (std::bit_cast<uint32_t>(fastmath::DivideByReciprocal(x, reciprocal))
                != std::bit_cast<uint32_t>(x / d))
                ++wrong;
        };
        for (int i = 0; i < 200000; ++i)
            check(std::bit_cast<float>(anyBits(random)));
        // x = d times a midpoint, rounded, and its neighbours: the hardest cases.
        for (int i = 0; i < 20000; ++i) {
            const float q = std::bit_cast<float>(anyBits(random) | 0x00800000u);
            const double midpoint = 0.5 * (double{q} + double{std::nextafter(q, 1e38f)});
            const float x = static_cast<float>(midpoint * d);
            for (float y : {std::nextafter(x, 0.0f), x, std::nextafter(x, 1e38f)})
                check(y);
        }
        EXPECT_EQ(wrong, 0) << "divisor " << d;
    }
}

} // namespace
