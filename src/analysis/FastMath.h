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
    // Integer work in signed lanes: the bits of a positive float are positive integers, and
    // signed comparisons vectorise without a bias.
    const int32_t bits = std::bit_cast<int32_t>(x);
    int32_t exponent = ((bits >> 23) & 0xff) - 127;
    int32_t mantissaBits = (bits & 0x007fffff) | 0x3f800000; // m in [1, 2)
    // Fold m into [sqrt(1/2), sqrt(2)) so that f = m - 1 stays small on both sides of 1.
    const int32_t above = mantissaBits > 0x3fb504f3 ? 1 : 0;
    mantissaBits -= above << 23;
    exponent += above;
    const float f = std::bit_cast<float>(mantissaBits) - 1.0f; // exact
    const float e = static_cast<float>(exponent);
    const float z = f * f;
    // The polynomial by Estrin's scheme, and the terms that do not need it summed beside it:
    // a loop of these is bound by the longest chain of dependent steps, not by their count.
    const float z2 = z * z;
    const float q0 = 3.3333331174e-1f + -2.4999993993e-1f * f;
    const float q1 = 2.0000714765e-1f + -1.6668057665e-1f * f;
    const float q2 = 1.4249322787e-1f + -1.2420140846e-1f * f;
    const float q3 = 1.1676998740e-1f + -1.1514610310e-1f * f;
    const float r0 = q0 + q1 * z;
    const float r1 = q2 + q3 * z;
    const float p = (r0 + r1 * z2) + 7.0376836292e-2f * (z2 * z2);
    // ln 2 split in two parts so that e ln 2 adds without rounding the larger part.
    const float small = e * -2.12194440e-4f + -0.5f * z;
    const float y = p * (f * z) + small;
    return (f + y) + e * 0.693359375f;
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

} // namespace fastmath
