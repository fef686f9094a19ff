#pragma once

// The vector kernels shared by the stages of the standard chain: decibels and other inline
// helpers, and the loops over a whole frame or spectrum that run in the processor's copy
// (Dispatch.h). For the sources of this folder only.

#include "analysis/Dispatch.h"
#include "analysis/FastMath.h"

#include <bit>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace kernels {

// 20 log10(x) through a natural logarithm that vectorises; within a few units in the last
// place of log10f.
SG_INLINE float Decibels(float x)
{
    return 8.68588963806503655f * fastmath::Ln(x);
}

// The same for finite x of at least 1e-6, as the spectra's magnitudes plus 1e-6 are.
SG_INLINE float DecibelsOfPositive(float x)
{
    return 8.68588963806503655f * fastmath::LnOfPositive(x);
}

// The same for x of at least 1e-6 or +inf, as the envelope is once clamped.
SG_INLINE float DecibelsOfClamped(float x)
{
    const float inf = std::numeric_limits<float>::infinity();
    return x == inf ? inf : DecibelsOfPositive(x);
}

// 1 + tanh(y) written as the logistic 2 / (1 + e^(-2y)): the same value without the
// cancellation of 1 + tanh near -1, and one exponential that vectorises instead of tanhf.
SG_INLINE float OnePlusTanh(float y)
{
    return 2.0f / (1.0f + fastmath::Exp(-2.0f * y));
}

// The first index from first to last (inclusive) holding the largest value above 0, or -1:
// what a scan keeping the first strictly larger value finds. NaN never wins either way.
SG_KERNEL int FirstLargest(const float* x, int first, int last)
{
    float best = 0.0f;
    const int count = last - first + 1;
    int tail = 0; // the first value the vector loops leave
#if defined(__SSE2__)
    // max(v, m) keeps m when v is not larger, so lanes never take NaN and the order of the
    // lanes does not change the maximum. Two accumulators halve the chain of dependent steps.
    const int paired = count & ~7;
    tail = count & ~3;
    __m128 m = _mm_setzero_ps();
    __m128 m2 = _mm_setzero_ps();
    for (int k = 0; k < paired; k += 8) {
        m = _mm_max_ps(_mm_loadu_ps(x + first + k), m);
        m2 = _mm_max_ps(_mm_loadu_ps(x + first + k + 4), m2);
    }
    if (tail > paired)
        m = _mm_max_ps(_mm_loadu_ps(x + first + paired), m);
    m = _mm_max_ps(m2, m);
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    m = _mm_max_ss(m, _mm_shuffle_ps(m, m, 1));
    best = _mm_cvtss_f32(m);
#endif
    for (int k = tail; k < count; ++k)
        best = x[first + k] > best ? x[first + k] : best;
    if (!(best > 0.0f))
        return -1;
    int i = first;
#if defined(__SSE2__)
    const __m128 target = _mm_set1_ps(best);
    for (; i + 4 <= last + 1; i += 4) {
        const int hits = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(x + i), target));
        if (hits != 0)
            return i + std::countr_zero(static_cast<unsigned>(hits));
    }
#endif
    for (; i <= last; ++i) {
        if (x[i] == best)
            return i;
    }
    return -1;
}

// The loops over the frame and its spectrum (Kernels.cpp, where each is described), each in
// the processor's copy.
void Gather(const int16_t* from, int count, int16_t* to, int16_t* low, int16_t* high);
void Fold(const int16_t* frame, const double* rising, const double* falling, double* folded);
void Spectra(const double* bins, float d, float* magnitude, float* linear);
void DecibelBins(const float* magnitude, float reference, int first, int last, float* db);

} // namespace kernels
