#pragma once

// The vector kernels of the envelope's filter chain: the moves between natural and
// step-major order and the zero-state passes and carries of its recursive filters, which
// Envelope.cpp strings together. For the sources of this folder only.

#include "analysis/Dispatch.h"
#include "analysis/VoiceEngine.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(SG_WIDE_VECTORS)
#include <immintrin.h>
#endif

namespace kernels {

// The envelope filters are recursions along the spectrum, and a plain loop over one waits for
// each step's multiply and add before it can start the next. They are linear, so at the
// engine's length a run is split into Lanes blocks of Rows steps that start from zero state
// and advance together, four or eight to a vector register; each block's true values are
// then its zero-state values plus the state carried in from the block before, propagated by
// the filter's own powers. The result is the same recursion up to rounding in the last bits.
//
// The blocks advance together when the values are in step-major order (lane j of step s at
// s * Lanes + j), and the whole chain stays in that order from its first run to its last,
// so only its input and its result are transposed: reversing a sequence is reversing that
// order too, and a shift by fewer than Rows steps moves whole rows, with one lane step where
// the rows wrap. The two runs of each filter have independent zero-state passes, which go
// side by side. Other lengths take the plain loops.
constexpr int Lanes = 16;
constexpr int Groups4 = Lanes / 4; // 128-bit registers per step
constexpr int Groups8 = Lanes / 8; // 256-bit registers per step
constexpr int Rows = VoiceEngine::SpectrumBins / Lanes; // steps per block
constexpr int Cells = VoiceEngine::SpectrumBins;
static_assert(Rows % 8 == 0, "blocks are moved in 8 x 8 tiles");

// The first-order filter's carry: fills power with a^(s + 1) for s below Rows and walks the
// true state across the Lanes blocks from their zero-state ends (pending's last row); carry
// receives the state entering each block. Returns the state after the last block.
SG_INLINE float FirstOrderCarry(float a, const float* pending, float state, float* power,
                                float* carry)
{
    // Eight short chains instead of one long one.
    power[0] = a;
    for (int s = 1; s < 8; ++s)
        power[s] = power[s - 1] * a;
    for (int s = 8; s < Rows; ++s)
        power[s] = power[s - 8] * power[7];
    for (int j = 0; j < Lanes; ++j) {
        carry[j] = state;
        state = pending[(Rows - 1) * Lanes + j] + power[Rows - 1] * state;
    }
    return state;
}

// The resonator's free motion. Without input the state evolves as (p, v) <- M (p, v) with
// M = [[1 - stiffness, damping], [-stiffness, damping]]; m[s] = M^(s + 1), built in double so
// that the carried state loses nothing to the table. Built once for both runs of the filter.
struct ResonatorPowers {
    double m11[Rows], m12[Rows], m21[Rows], m22[Rows];
    // The position rows in single precision, as the carried positions use them: converted
    // once here rather than for every lane group.
    float p11[Rows], p12[Rows];
    float damping = 0;
    float stiffness = 0;

    ResonatorPowers(float damping, float stiffness) : damping(damping), stiffness(stiffness)
    {
        const double a11 = 1.0 - double{stiffness}, a12 = damping, a21 = -double{stiffness},
                     a22 = damping;
        m11[0] = a11, m12[0] = a12, m21[0] = a21, m22[0] = a22;
        auto product = [&](int s, int r, double b11, double b12, double b21, double b22) {
            m11[s] = b11 * m11[r] + b12 * m21[r];
            m12[s] = b11 * m12[r] + b12 * m22[r];
            m21[s] = b21 * m11[r] + b22 * m21[r];
            m22[s] = b21 * m12[r] + b22 * m22[r];
        };
        for (int s = 1; s < 8; ++s)
            product(s, s - 1, a11, a12, a21, a22);
        const double c11 = m11[7], c12 = m12[7], c21 = m21[7], c22 = m22[7];
        for (int s = 8; s < Rows; ++s)
            product(s, s - 8, c11, c12, c21, c22);
        for (int s = 0; s < Rows; ++s) {
            p11[s] = static_cast<float>(m11[s]);
            p12[s] = static_cast<float>(m12[s]);
        }
    }

    // Walks the true state (p, v) across the Lanes blocks from their zero-state ends
    // (positions in pending's last row, speeds in endV); carryP and carryV receive the state
    // entering each block.
    void Carry(const float* pending, const float* endV, float& p, float& v, float* carryP,
               float* carryV) const
    {
        constexpr int e = Rows - 1;
        for (int j = 0; j < Lanes; ++j) {
            carryP[j] = p;
            carryV[j] = v;
            const float cp = p;
            const float cv = v;
            p = pending[e * Lanes + j] + (p11[e] * cp + p12[e] * cv);
            v = endV[j] + static_cast<float>(m21[e] * cp + m22[e] * cv);
        }
    }
};

#if defined(__SSE2__)
// Loads the four lanes 4g to 4g + 3 of steps s to s + 3 from natural order (lane j holds
// x[j * block + step]) into one register per step.
SG_KERNEL void LoadTile(const float* x, int block, int g, int s, __m128 (&steps)[4])
{
    const float* base = x + 4 * g * block + s;
    steps[0] = _mm_loadu_ps(base);
    steps[1] = _mm_loadu_ps(base + block);
    steps[2] = _mm_loadu_ps(base + 2 * block);
    steps[3] = _mm_loadu_ps(base + 3 * block);
    _MM_TRANSPOSE4_PS(steps[0], steps[1], steps[2], steps[3]);
}

// The inverse of LoadTile.
SG_KERNEL void StoreTile(float* x, int block, int g, int s, __m128 (&steps)[4])
{
    _MM_TRANSPOSE4_PS(steps[0], steps[1], steps[2], steps[3]);
    float* base = x + 4 * g * block + s;
    _mm_storeu_ps(base, steps[0]);
    _mm_storeu_ps(base + block, steps[1]);
    _mm_storeu_ps(base + 2 * block, steps[2]);
    _mm_storeu_ps(base + 3 * block, steps[3]);
}

#if defined(SG_WIDE_VECTORS)
SG_WIDE_KERNEL void Transpose8(__m256 (&r)[8])
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// Loads the eight lanes 8g to 8g + 7 of steps s to s + 7 into one register per step.
SG_WIDE_KERNEL void LoadTile8(const float* x, int block, int g, int s, __m256 (&steps)[8])
{
    const float* base = x + 8 * g * block + s;
    for (int r = 0; r < 8; ++r)
        steps[r] = _mm256_loadu_ps(base + r * block);
    Transpose8(steps);
}

// The inverse of LoadTile8.
SG_WIDE_KERNEL void StoreTile8(float* x, int block, int g, int s, __m256 (&steps)[8])
{
    float* base = x + 8 * g * block + s;
    Transpose8(steps);
    for (int r = 0; r < 8; ++r)
        _mm256_storeu_ps(base + r * block, steps[r]);
}
#endif

// Vectors of the copy being compiled, as the compiler's own vector type, so that the same
// source gives 128-bit operations in the base copy and 256-bit ones in the wide copy. Values
// are held as Vector, memory is reached as Unaligned, which asks no more than a float's
// alignment of the address.
template <bool Wide>
struct StepVectors;
template <>
struct StepVectors<false> {
    typedef float Vector __attribute__((vector_size(16)));
    typedef float Unaligned __attribute__((vector_size(16), aligned(4)));
    typedef int32_t Order __attribute__((vector_size(16))); // lane indices for a shuffle
    static constexpr int Width = 4;
    static constexpr int PerStep = Lanes / Width;
};
template <>
struct StepVectors<true> {
    typedef float Vector __attribute__((vector_size(32)));
    typedef float Unaligned __attribute__((vector_size(32), aligned(4)));
    typedef int32_t Order __attribute__((vector_size(32)));
    static constexpr int Width = 8;
    static constexpr int PerStep = Lanes / Width;
};

template <bool Wide>
SG_KERNEL typename StepVectors<Wide>::Unaligned& VectorAt(float* x)
{
    return *reinterpret_cast<typename StepVectors<Wide>::Unaligned*>(x);
}

template <bool Wide>
SG_KERNEL const typename StepVectors<Wide>::Unaligned& VectorAt(const float* x)
{
    return *reinterpret_cast<const typename StepVectors<Wide>::Unaligned*>(x);
}

// Natural order to step-major order: t[s * Lanes + j] = x[j * Rows + s].
SG_KERNEL void ToStepMajorBase(const float* x, float* t)
{
    for (int g = 0; g < Groups4; ++g) {
        for (int s = 0; s < Rows; s += 4) {
            __m128 steps[4];
            LoadTile(x, Rows, g, s, steps);
            for (int q = 0; q < 4; ++q)
                _mm_storeu_ps(t + (s + q) * Lanes + 4 * g, steps[q]);
        }
    }
}

// The inverse of ToStepMajorBase.
SG_KERNEL void FromStepMajorBase(const float* t, float* x)
{
    for (int g = 0; g < Groups4; ++g) {
        for (int s = 0; s < Rows; s += 4) {
            __m128 steps[4];
            for (int q = 0; q < 4; ++q)
                steps[q] = _mm_loadu_ps(t + (s + q) * Lanes + 4 * g);
            StoreTile(x, Rows, g, s, steps);
        }
    }
}

// y = x moved c steps earlier (y[m] = x[m + c]), 0 past the end; both step-major.
SG_KERNEL void ShiftEarlier(const float* x, int c, float* y)
{
    std::copy(x + c * Lanes, x + Cells, y);
    for (int s = Rows - c; s < Rows; ++s) {
        const float* from = x + (s + c - Rows) * Lanes;
        for (int j = 0; j < Lanes - 1; ++j)
            y[s * Lanes + j] = from[j + 1];
        y[s * Lanes + Lanes - 1] = 0.0f;
    }
}

// Zero-state passes of the first-order filter over x backwards (into backward, in its own
// order of steps) and forwards (into forward). The backward pass reads x's rows from the last
// with their lanes reversed, which is x reversed; the pass is bound by its chain of
// dependent steps, so the reversal costs nothing there.
template <bool Wide>
SG_KERNEL void FirstOrderZeroStates(const float* x, float a, float b, float* backward,
                                    float* forward)
{
    using V = StepVectors<Wide>;
    using Vector = typename V::Vector;
    typename V::Order reverse;
    for (int i = 0; i < V::Width; ++i)
        reverse[i] = V::Width - 1 - i;
    Vector zb[V::PerStep] = {};
    Vector zf[V::PerStep] = {};
    for (int s = 0; s < Rows; ++s) {
        for (int g = 0; g < V::PerStep; ++g) {
            const int at = s * Lanes + g * V::Width;
            const int mirror = (Rows - 1 - s) * Lanes + (V::PerStep - 1 - g) * V::Width;
            const Vector back = __builtin_shuffle(Vector(VectorAt<Wide>(x + mirror)), reverse);
            zb[g] = a * zb[g] + b * back;
            zf[g] = a * zf[g] + b * VectorAt<Wide>(x + at);
            VectorAt<Wide>(backward + at) = zb[g];
            VectorAt<Wide>(forward + at) = zf[g];
        }
    }
}

// Adds the carried state to zero-state values h; returns the state after the last block.
template <bool Wide>
SG_KERNEL float FirstOrderFinish(float* h, float a, float state)
{
    using V = StepVectors<Wide>;
    using Vector = typename V::Vector;
    float power[Rows];
    alignas(32) float carry[Lanes];
    state = FirstOrderCarry(a, h, state, power, carry);
    for (int g = 0; g < V::PerStep; ++g) {
        const Vector c = VectorAt<Wide>(static_cast<const float*>(carry) + g * V::Width);
        for (int s = 0; s < Rows; ++s) {
            auto& x = VectorAt<Wide>(h + s * Lanes + g * V::Width);
            x = x + power[s] * c;
        }
    }
    return state;
}

// Zero-state passes of the resonator over two inputs; endV receive the final speeds.
template <bool Wide>
SG_KERNEL void ResonatorZeroStates(const float* x1, const float* x2, float damping,
                                   float stiffness, float* p1, float* p2, float* endV1,
                                   float* endV2)
{
    using V = StepVectors<Wide>;
    using Vector = typename V::Vector;
    Vector zp1[V::PerStep] = {};
    Vector zv1[V::PerStep] = {};
    Vector zp2[V::PerStep] = {};
    Vector zv2[V::PerStep] = {};
    for (int s = 0; s < Rows; ++s) {
        for (int g = 0; g < V::PerStep; ++g) {
            const int at = s * Lanes + g * V::Width;
            zv1[g] = damping * zv1[g] + stiffness * (VectorAt<Wide>(x1 + at) - zp1[g]);
            zv2[g] = damping * zv2[g] + stiffness * (VectorAt<Wide>(x2 + at) - zp2[g]);
            zp1[g] = zp1[g] + zv1[g];
            zp2[g] = zp2[g] + zv2[g];
            VectorAt<Wide>(p1 + at) = zp1[g];
            VectorAt<Wide>(p2 + at) = zp2[g];
        }
    }
    for (int g = 0; g < V::PerStep; ++g) {
        VectorAt<Wide>(endV1 + g * V::Width) = zv1[g];
        VectorAt<Wide>(endV2 + g * V::Width) = zv2[g];
    }
}

// Adds the carried state (p, v), which it updates, to zero-state positions.
template <bool Wide>
SG_KERNEL void ResonatorFinish(float* positions, const float* endV, ResonatorPowers& powers,
                               float& p, float& v)
{
    using V = StepVectors<Wide>;
    using Vector = typename V::Vector;
    alignas(32) float carryP[Lanes];
    alignas(32) float carryV[Lanes];
    powers.Carry(positions, endV, p, v, carryP, carryV);
    for (int g = 0; g < V::PerStep; ++g) {
        const Vector cp = VectorAt<Wide>(static_cast<const float*>(carryP) + g * V::Width);
        const Vector cv = VectorAt<Wide>(static_cast<const float*>(carryV) + g * V::Width);
        for (int s = 0; s < Rows; ++s) {
            auto& x = VectorAt<Wide>(positions + s * Lanes + g * V::Width);
            x = x + (powers.p11[s] * cp + powers.p12[s] * cv);
        }
    }
}

#if defined(SG_WIDE_VECTORS)
// The same moves in 8 x 8 tiles; called, not inlined, so that the lane-generic callers need
// no target of their own.
inline __attribute__((target("avx2"))) void ToStepMajorWide(const float* x, float* t)
{
    for (int g = 0; g < Groups8; ++g) {
        for (int s = 0; s < Rows; s += 8) {
            __m256 steps[8];
            LoadTile8(x, Rows, g, s, steps);
            for (int q = 0; q < 8; ++q)
                _mm256_storeu_ps(t + (s + q) * Lanes + 8 * g, steps[q]);
        }
    }
}

inline __attribute__((target("avx2"))) void FromStepMajorWide(const float* t, float* x)
{
    for (int g = 0; g < Groups8; ++g) {
        for (int s = 0; s < Rows; s += 8) {
            __m256 steps[8];
            for (int q = 0; q < 8; ++q)
                steps[q] = _mm256_loadu_ps(t + (s + q) * Lanes + 8 * g);
            StoreTile8(x, Rows, g, s, steps);
        }
    }
}
#endif

template <bool Wide>
SG_KERNEL void ToStepMajor(const float* x, float* t)
{
#if defined(SG_WIDE_VECTORS)
    if constexpr (Wide)
        return ToStepMajorWide(x, t);
#endif
    ToStepMajorBase(x, t);
}

template <bool Wide>
SG_KERNEL void FromStepMajor(const float* t, float* x)
{
#if defined(SG_WIDE_VECTORS)
    if constexpr (Wide)
        return FromStepMajorWide(t, x);
#endif
    FromStepMajorBase(t, x);
}
#endif

} // namespace kernels
