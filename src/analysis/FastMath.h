#pragma once

// Single-precision natural logarithm and exponential written without branches or library
// calls, so that loops over whole spectra vectorise. Both stay within two units in the last
// place of the C library's results over the ranges the analysis uses.

#include <bit>
#include <cstdint>
#include <limits>

namespace fastmath {

// Always inlined, so that a loop compiled for wider vectors gets them at its own width.
#if defined(__GNUC__)
#define FASTMATH_INLINE inline __attribute__((always_inline))
#else
#define FASTMATH_INLINE inline
#endif

// ln(x) for finite normal x > 0 only: the core of Ln without its special cases, for loops
// whose inputs are known to be in range.
FASTMATH_INLINE float LnOfPositive(float x)
{
    // x = 2^k m with m in [sqrt(1/2), sqrt(2)); the offset moves the binade's edge there.
    // The offset is added without sign, as Ln passes the bits of NaN and infinity through
    // here too; then signed lanes, since the bits of a positive float are positive integers.
    int32_t bits = static_cast<int32_t>(std::bit_cast<uint32_t>(x) + (0x3f800000u - 0x3f3504f3u));
    const int32_t k = (bits >> 23) - 0x7f;
    bits = (bits & 0x007fffff) + 0x3f3504f3;
    const float f = std::bit_cast<float>(bits) - 1.0f; // exact
    // ln m = ln(1 + s) - ln(1 - s) = 2 atanh s with s = f / (2 + f), |s| < 0.172: an odd
    // series in s, short enough at this range. The one division runs beside the multiplies.
    const float s = f / (2.0f + f);
    const float z = s * s;
    const float w = z * z;
    const float even = w * (0x1.999c26p-2f + w * 0x1.f13c4cp-3f);
    const float odd = z * (0x1.555554p-1f + w * 0x1.23d3dcp-2f);
    const float r = odd + even;
    const float halfSquare = 0.5f * f * f;
    const float e = static_cast<float>(k);
    // ln 2 split in two parts so that k ln 2 adds without rounding the larger part.
    return s * (halfSquare + r) + e * 0x1.2fefa2p-17f - halfSquare + f + e * 0x1.62e300p-1f;
}

// ln(x) for x > 0. Non-finite and non-positive inputs follow the C library: +inf gives +inf,
// 0 gives -inf, negative values and NaN give NaN. Subnormal inputs are not supported (the
// callers clamp to 1e-6 or more).
FASTMATH_INLINE float Ln(float x)
{
    float r = LnOfPositive(x);
    const float inf = std::numeric_limits<float>::infinity();
    r = x == inf ? inf : r;
    r = x == 0.0f ? -inf : r;
    r = !(x >= 0.0f) ? std::numeric_limits<float>::quiet_NaN() : r; // negative or NaN
    return r;
}

// e^x. Overflow gives +inf and NaN stays NaN as in the C library; results that would be
// subnormal (x below about -87.3) are returned as 0.
FASTMATH_INLINE float Exp(float x)
{
    constexpr float High = 88.72283935546875f;  // largest x with a finite e^x
    constexpr float Low = -87.33654022216797f;  // smallest x with a normal e^x
    const float c = x > High ? High : (x < Low ? Low : x);
    // n = round(c / ln 2), through truncation corrected for negative values.
    const float t = c * 1.44269504088896341f + 0.5f;
    int32_t n = static_cast<int32_t>(t);
    n -= static_cast<float>(n) > t ? 1 : 0;
    const float nf = static_cast<float>(n);
    float r = c - nf * 0.693359375f;
    r = r - nf * -2.12194440e-4f;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    float y = p * (r * r) + r + 1.0f;
    // Scale by 2^n in two halves: n reaches 128 at the top of the range and -126 at the bottom.
    const int32_t n1 = n / 2;
    const int32_t n2 = n - n1;
    y *= std::bit_cast<float>(static_cast<uint32_t>(n1 + 127) << 23);
    y *= std::bit_cast<float>(static_cast<uint32_t>(n2 + 127) << 23);

    // Overflow as a factor rather than a third select: GCC if-converts this form in loops
    // compiled for 256-bit vectors, where the select alone left the loop scalar.
    y *= x > High ? std::numeric_limits<float>::infinity() : 1.0f;
    y = x < Low ? 0.0f : y;
    y = x != x ? x : y;
    return y;
}

// x / d in single precision, for finite x and a normal d > 0, given 1 / d in double: the
// double product rounded to single precision is the correctly rounded quotient. A quotient of
// two floats lies at least 2^-49 of itself away from any midpoint between floats (the two have
// too few bits between them for it to come closer), and the product is within 2^-52 of the
// quotient, so both round to the same float. Saves a division per value in a loop with one
// divisor.
FASTMATH_INLINE float DivideByReciprocal(float x, double reciprocalOfD)
{
    return static_cast<float>(static_cast<double>(x) * reciprocalOfD);
}

} // namespace fastmath
