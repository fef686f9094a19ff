#include "analysis/VoiceEngine.h"

#include "analysis/FastMath.h"

#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#if defined(__GNUC__)
#define SG_INLINE inline __attribute__((always_inline))
#else
#define SG_INLINE inline
#endif

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr float BinHz = 5.38330078125f; // 11025 / 2048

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

// FFTW's planner is not thread-safe, so the one plan is made once under a lock and then
// shared: executing a plan on other arrays of the same alignment is safe from any thread.
fftw_plan SharedPlan()
{
    static std::mutex mutex;
    static fftw_plan plan = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!plan) {
        double* in = fftw_alloc_real(VoiceEngine::TransformLength);
        fftw_complex* out = fftw_alloc_complex(VoiceEngine::TransformLength / 2 + 1);
        plan = fftw_plan_dft_r2c_1d(VoiceEngine::TransformLength, in, out, FFTW_ESTIMATE);
        fftw_free(in);
        fftw_free(out);
    }
    return plan;
}

// Processors with 256-bit vectors run the vectorised loops in a second copy compiled for
// them, chosen once at run time; both copies perform the same single operations per value,
// so their results are identical.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SG_WIDE_VECTORS 1
#define SG_KERNEL inline __attribute__((always_inline))
// 1 or 0 once chosen, -1 before; tests may hold the base copy with UseBaseCopyForTesting.
std::atomic<int> wideChoice{-1};

bool HasWideVectors()
{
    int choice = wideChoice.load(std::memory_order_relaxed);
    if (choice < 0) {
        __builtin_cpu_init();
        choice = __builtin_cpu_supports("avx2") != 0 ? 1 : 0;
        wideChoice.store(choice, std::memory_order_relaxed);
    }
    return choice != 0;
}
#else
#define SG_KERNEL inline
#endif

// Defines name(params), which runs nameBody(args) in the copy for the processor.
#if defined(SG_WIDE_VECTORS)
#define SG_DISPATCH(name, params, args)                                                       \
    __attribute__((target("avx2"))) void name##Wide params { name##Body args; }              \
    void name##Base params { name##Body args; }                                               \
    void name params                                                                          \
    {                                                                                         \
        if (HasWideVectors())                                                                 \
            name##Wide args;                                                                  \
        else                                                                                  \
            name##Base args;                                                                  \
    }
#else
#define SG_DISPATCH(name, params, args)                                                       \
    void name params { name##Body args; }
#endif

// Copies count samples and widens the extremes seen so far by them: the frame is gathered and
// its largest magnitude found in one pass.
SG_KERNEL void GatherBody(const int16_t* from, int count, int16_t* to, int16_t* lowInOut,
                          int16_t* highInOut)
{
    int16_t low = *lowInOut;
    int16_t high = *highInOut;
    for (int i = 0; i < count; ++i) {
        const int16_t x = from[i];
        to[i] = x;
        low = std::min(low, x);
        high = std::max(high, x);
    }
    *lowInOut = low;
    *highInOut = high;
}
SG_DISPATCH(Gather, (const int16_t* from, int count, int16_t* to, int16_t* low, int16_t* high),
            (from, count, to, low, high))

// Window and fold. The windows come divided by full scale, which saves a multiplication per
// sample and stays within an ulp of dividing each sample.
SG_KERNEL void FoldBody(const int16_t* frame, const double* rising, const double* falling,
                        double* folded)
{
    constexpr int Half = VoiceEngine::TransformLength;
    for (int k = 0; k < Half; ++k) {
        folded[k] = static_cast<double>(frame[k]) * rising[k]
                    + static_cast<double>(frame[k + Half]) * falling[k];
    }
}
SG_DISPATCH(Fold, (const int16_t* frame, const double* rising, const double* falling,
                   double* folded),
            (frame, rising, falling, folded))

// Magnitudes and the linear spectrum from the transform's bins (re, im pairs), in one loop
// without a division per bin. Magnitudes stay below 2^13, so the plain square root cannot
// overflow.
SG_KERNEL void SpectraBody(const double* bins, float d, float* magnitude, float* linear)
{
    const double reciprocal = 1.0 / static_cast<double>(d);
    for (int k = 0; k < VoiceEngine::SpectrumBins; ++k) {
        const double re = bins[2 * k];
        const double im = bins[2 * k + 1];
        const float m = static_cast<float>(std::sqrt(re * re + im * im));
        magnitude[k] = m;
        linear[k] = fastmath::DivideByReciprocal(m, reciprocal); // m / d exactly
    }
}
SG_DISPATCH(Spectra, (const double* bins, float d, float* magnitude, float* linear),
            (bins, d, magnitude, linear))

// Decibel spectrum bins first to last - 1 from the magnitudes.
SG_KERNEL void DecibelBinsBody(const float* magnitude, float reference, int first, int last,
                               float* db)
{
    for (int k = first; k < last; ++k)
        db[k] = DecibelsOfPositive(magnitude[k] + 0.000001f) - reference;
}
SG_DISPATCH(DecibelBins, (const float* magnitude, float reference, int first, int last, float* db),
            (magnitude, reference, first, last, db))

// Picking and pairing work on lists of four ranked slots.
struct FormantSlot {
    float score = -999.0f;
    float hz = 0.0f;
};

void InsertRanked(std::array<FormantSlot, 4>& slots, float score, float hz)
{
    int at = 0;
    while (at < 4 && !(slots[at].score < score))
        ++at;
    if (at == 4)
        return;
    for (int i = 3; i > at; --i)
        slots[i] = slots[i - 1];
    slots[at] = {score, hz};
}

struct FormantRange {
    float lo = 0, hi = 0;        // extended search range, lo inclusive, hi exclusive
    float centre = 0, k = 0;
};

FormantRange MakeRange(int32_t a, int32_t b)
{
    const float lo = static_cast<float>(std::min(a, b));
    const float hi = static_cast<float>(std::max(a, b));
    FormantRange r;
    r.lo = 1.108f * lo - 0.108f * hi;
    r.hi = 1.108f * hi - 0.108f * lo;
    r.centre = (lo + hi) / 2.0f;
    const float width = hi - lo;
    r.k = 7.3f / (width * width);
    return r;
}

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
#define SG_WIDE_KERNEL inline __attribute__((always_inline, target("avx2")))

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
__attribute__((target("avx2"))) void ToStepMajorWide(const float* x, float* t)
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

__attribute__((target("avx2"))) void FromStepMajorWide(const float* t, float* x)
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

// The chain up to the baseline removal's result, written to combined in natural order, when
// n and the lag allow it; returns false, having done nothing, otherwise.
template <bool Wide>
SG_KERNEL bool StepMajorChain(float* combined, const float* in, int n, float smoothing,
                              float stiffness, float damping, int lag, float baselineRate,
                              float vw, float ww, bool toDecibels)
{
    const int index = std::clamp(lag / 2, 0, n);
    const int shift = std::clamp(lag - lag / 2, 0, n);
    if (n != Cells || index >= Rows || shift >= Rows)
        return false;
    alignas(64) float a[Cells];
    alignas(64) float b[Cells];
    alignas(64) float c[Cells];
    alignas(64) float d[Cells];
    alignas(16) float endV1[Lanes];
    alignas(16) float endV2[Lanes];
    auto reversed = [](const float* x, int k) { return x[Cells - 1 - k]; };

    // First-order smoother: backward (over the reversed input), then forward.
    const float e = 1.0f - smoothing;
    const float f = smoothing / 4.0f;
    ToStepMajor<Wide>(in, a);
    FirstOrderZeroStates<Wide>(a, e, f, c, d);
    const float h = FirstOrderFinish<Wide>(c, e, 0.0f);
    FirstOrderFinish<Wide>(d, e, h);

    // Second-order smoother on the sum: backward over it reversed and shifted, forward over
    // it from index on, both with zeros past the end.
    for (int k = 0; k < Cells; ++k) {
        const float sum = d[k] + reversed(c, k);
        a[k] = sum;
        b[Cells - 1 - k] = sum;
    }
    ShiftEarlier(b, shift, c);
    ShiftEarlier(a, index, d);
    ResonatorZeroStates<Wide>(c, d, damping, stiffness, a, b, endV1, endV2);
    ResonatorPowers powers(damping, stiffness);
    float p = 0.0f;
    float v = 0.0f;
    ResonatorFinish<Wide>(a, endV1, powers, p, v);
    ResonatorFinish<Wide>(b, endV2, powers, p, v);

    // The sum, in decibels if asked.
    if (toDecibels) {
        for (int k = 0; k < Cells; ++k) {
            const float x = b[k] + reversed(a, k);
            c[k] = DecibelsOfClamped(x > 0.000001f ? x : 0.000001f); // catches NaN
        }
    } else {
        for (int k = 0; k < Cells; ++k)
            c[k] = b[k] + reversed(a, k);
    }

    // Baseline removal; the first and last values in natural order start the trackers.
    const float rate = baselineRate;
    const float keep = 1.0f - rate;
    FirstOrderZeroStates<Wide>(c, keep, rate, b, a);
    FirstOrderFinish<Wide>(a, keep, c[0]);
    FirstOrderFinish<Wide>(b, keep, c[Cells - 1]);
    for (int k = 0; k < Cells; ++k)
        d[k] = vw * c[k] + ww * ((c[k] - a[k]) - reversed(b, k));
    FromStepMajor<Wide>(d, combined);
    return true;
}
#endif

// The chain up to the baseline removal's result, written to combined, for any length n > 0,
// one plain loop per recursion; out is its working space and may be combined. Lengths other
// than the engine's serve checks and tools, where speed does not matter.
void PlainChain(float* combined, float* out, const float* in, int n, float smoothing,
                float stiffness, float damping, int lag, float baselineRate, float vw, float ww,
                bool toDecibels)
{
    // Two working rows: on the stack at the engine's length, from the heap for longer ones.
    constexpr int StackLength = VoiceEngine::SpectrumBins;
    float stackWork[2 * StackLength];
    std::vector<float> heapWork;
    float* work = stackWork;
    if (n > StackLength) {
        heapWork.resize(2 * static_cast<std::size_t>(n));
        work = heapWork.data();
    }
    float* first = work;
    float* second = work + n;

    // First-order smoother, backward then forward with the state carried over.
    const float e = 1.0f - smoothing;
    const float f = smoothing / 4.0f;
    float h = 0.0f;
    for (int i = n - 1; i >= 0; --i)
        first[i] = h = e * h + f * in[i];
    for (int i = 0; i < n; ++i) {
        h = e * h + f * in[i];
        out[i] = h + first[i];
    }

    // Second-order smoother, the backward run shifted so the two runs' delays cancel; past
    // the edge the input is 0.
    const int index = std::clamp(lag / 2, 0, n);
    const int shift = std::clamp(lag - lag / 2, 0, n);
    float p = 0.0f;
    float v = 0.0f;
    for (int i = n - 1; i >= 0; --i) {
        const float x = i >= shift ? out[i - shift] : 0.0f;
        v = damping * v + stiffness * (x - p);
        p = p + v;
        first[i] = p;
    }
    for (int i = 0; i < n; ++i) {
        const float x = i + index < n ? out[i + index] : 0.0f;
        v = damping * v + stiffness * (x - p);
        p = p + v;
        second[i] = p + first[i];
    }
    for (int i = 0; i < n; ++i) {
        const float x = second[i];
        out[i] = toDecibels ? DecibelsOfClamped(x > 0.000001f ? x : 0.000001f) : x; // catches NaN
    }

    // Baseline removal: forward and backward trackers, 6/7 of a slow baseline removed.
    const float rate = baselineRate;
    const float keep = 1.0f - rate;
    h = out[0];
    for (int i = 0; i < n; ++i)
        first[i] = h = keep * h + rate * out[i];
    h = out[n - 1];
    for (int i = n - 1; i >= 0; --i)
        second[i] = h = keep * h + rate * out[i];
    for (int i = 0; i < n; ++i)
        combined[i] = vw * out[i] + ww * ((out[i] - first[i]) - second[i]);
}

// VoiceEngine::SmoothEnvelope; see there. Wide selects the 256-bit copy.
template <bool Wide>
SG_KERNEL void SmoothEnvelopeChainBody(float* out, const float* in, int n, float smoothing,
                                       float stiffness, float damping, int lag,
                                       float baselineRate, float baselineMix,
                                       float combSpacing, bool toDecibels, float* scratch)
{
    if (n <= 0)
        return;
    // The baseline removal's result goes where the comb average reads it, if there is one.
    const float vw = 1.0f / (2.0f - baselineMix);
    const float ww = (1.0f - baselineMix) / (2.0f - baselineMix);
    float* const combined = combSpacing == 0.0f ? out : scratch;
#if defined(__SSE2__)
    if (!StepMajorChain<Wide>(combined, in, n, smoothing, stiffness, damping, lag, baselineRate,
                              vw, ww, toDecibels))
#endif
        PlainChain(combined, out, in, n, smoothing, stiffness, damping, lag, baselineRate, vw, ww,
                   toDecibels);
    if (combSpacing == 0.0f)
        return;

    // Comb average at +-1/8 and +-3/8 of the harmonic spacing; taps off the ends count 0.
    const int t1 = static_cast<int>(0.5f * combSpacing + 0.5f);
    const int t2 = static_cast<int>(1.5f * combSpacing + 0.5f);
    auto tap = [&](int i) { return (i >= 0 && i < n) ? scratch[i] : 0.0f; };
    // Only the ends need the bounds check; the middle loop vectorises.
    const int reach = std::max(std::abs(t1), std::abs(t2));
    const int lo = std::min(n, reach);
    const int hi = std::max(lo, n - reach);
    for (int i = 0; i < lo; ++i)
        out[i] = 0.25f * (tap(i - t2) + tap(i - t1) + tap(i + t1) + tap(i + t2));
    for (int i = lo; i < hi; ++i)
        out[i] = 0.25f * (scratch[i - t2] + scratch[i - t1] + scratch[i + t1] + scratch[i + t2]);
    for (int i = hi; i < n; ++i)
        out[i] = 0.25f * (tap(i - t2) + tap(i - t1) + tap(i + t1) + tap(i + t2));
}

#if defined(SG_WIDE_VECTORS)
__attribute__((target("avx2"))) void SmoothEnvelopeChainWide(
    float* out, const float* in, int n, float smoothing, float stiffness, float damping, int lag,
    float baselineRate, float baselineMix, float combSpacing, bool toDecibels, float* scratch)
{
    SmoothEnvelopeChainBody<true>(out, in, n, smoothing, stiffness, damping, lag, baselineRate,
                                  baselineMix, combSpacing, toDecibels, scratch);
}
#endif

void SmoothEnvelopeChain(float* out, const float* in, int n, float smoothing, float stiffness,
                         float damping, int lag, float baselineRate, float baselineMix,
                         float combSpacing, bool toDecibels, float* scratch)
{
#if defined(SG_WIDE_VECTORS)
    if (HasWideVectors()) {
        SmoothEnvelopeChainWide(out, in, n, smoothing, stiffness, damping, lag, baselineRate,
                                baselineMix, combSpacing, toDecibels, scratch);
        return;
    }
#endif
    SmoothEnvelopeChainBody<false>(out, in, n, smoothing, stiffness, damping, lag, baselineRate,
                                   baselineMix, combSpacing, toDecibels, scratch);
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

SG_KERNEL void PitchBody(const float* db, const float* harmonicComb, int32_t* pitchHz,
                         int32_t* pitchScore)
{
    constexpr int First = VoiceEngine::PitchFirstBin;
    constexpr int Last = VoiceEngine::PitchLastBin;
    constexpr float Decay = 0.21621622f;

    // 5 dB below a peak-hold envelope decaying away from every peak on both sides. The two
    // passes are independent recursions, run in one loop so that they overlap.
    // Scratch arrays are written over [First, Last] before any read, so they start unset.
    std::array<float, Last + 1> forward;
    std::array<float, Last + 1> backward;
    std::array<float, Last + 1> threshold;
    //
    // Each step is h = hold(d, drop(h)), and drop, a rounded subtraction, is monotone, so it
    // commutes with taking the larger value: four steps on from h give the larger of the
    // four values' own hold from nothing and drop applied four times to h. That leaves five
    // dependent operations on the path from one group of four to the next instead of eight;
    // the values within a group follow off that path. The results are the step-by-step ones
    // exactly.
    auto hold = [](float d, float h) { return d > h ? d : h; }; // a value that is NaN keeps h
    auto drop = [](float h) { return h - Decay; };
    constexpr float None = -std::numeric_limits<float>::infinity();
    // Four steps from h over d[0], d[step], d[2 step], d[3 step]; returns the last state.
    auto four = [&](const float* d, int step, float* out, float h) {
        float alone = hold(d[0], None);
        alone = hold(d[step], drop(alone));
        alone = hold(d[2 * step], drop(alone));
        alone = hold(d[3 * step], drop(alone));
        const float once = drop(h);
        const float h0 = hold(d[0], once);
        const float h1 = hold(d[step], drop(h0));
        const float h2 = hold(d[2 * step], drop(h1));
        const float h3 = hold(alone, drop(drop(drop(once))));
        out[0] = h0 - 5.0f;
        out[step] = h1 - 5.0f;
        out[2 * step] = h2 - 5.0f;
        out[3 * step] = h3 - 5.0f;
        return h3;
    };
    float hf = -10000.0f;
    float hb = -10000.0f;
    int t = 0;
    for (; t + 4 <= Last - First + 1; t += 4) {
        hf = four(db + First + t, 1, forward.data() + First + t, hf);
        hb = four(db + Last - t, -1, backward.data() + Last - t, hb);
    }
    for (; t <= Last - First; ++t) {
        const int j = First + t;
        const int r = Last - t;
        hf = hold(db[j], drop(hf));
        forward[j] = hf - 5.0f;
        hb = hold(db[r], drop(hb));
        backward[r] = hb - 5.0f;
    }
    for (int j = First; j <= Last; ++j)
        threshold[j] = std::max(forward[j], backward[j]);

    // Regions above the threshold; one already open at the first bin has no start.
    struct Region {
        float hz;
        float excess;
    };
    std::array<Region, 5> regions{};
    int regionCount = 0;
    bool inside = true;
    int start = 0;
    float sum = 0.0f;
    for (int j = First; j <= Last; ++j) {
        const float over = db[j] - threshold[j];
        if (!inside) {
            if (db[j] >= threshold[j]) {
                inside = true;
                start = j;
                sum = over;
            }
        } else if (db[j] < threshold[j]) {
            if (start != 0) {
                const float centre = 0.5f * static_cast<float>(start + j - 1) * 11025.0f / 2048.0f;
                regions[regionCount++] = {centre, sum / static_cast<float>(j - start)};
                if (regionCount == 5)
                    break;
            }
            inside = false;
        } else {
            sum = sum + over;
        }
    }

    // Subharmonic summation: the r-th region votes for its own first harmonics' pitches.
    constexpr int HarmonicCount[5] = {1, 3, 5, 6, 6};
    std::array<float, 239> votes{};
    for (int r = 0; r < regionCount; ++r) {
        for (int l = 1; l <= HarmonicCount[r]; ++l) {
            const int cell = static_cast<int>(regions[r].hz / 2.0f / static_cast<float>(l) + 0.5f);
            if (cell >= 32 && cell < 236)
                votes[cell] += regions[r].excess / static_cast<float>(l + 1);
        }
    }
    std::array<float, 236> smoothed;
    for (int k = 32; k <= 235; ++k) {
        smoothed[k] = 0.3012f * votes[k] + 0.2319f * (votes[k - 1] + votes[k + 1])
                      + 0.0934f * (votes[k - 2] + votes[k + 2])
                      + 0.0241f * (votes[k - 3] + votes[k + 3]);
    }

    auto largest = [&]() { return FirstLargest(smoothed.data(), 32, 235); };
    int candidates[3];
    int candidateCount = 0;
    int k = largest();
    if (k >= 0) {
        const float reference = smoothed[k];
        candidates[candidateCount++] = 2 * k;
        while (candidateCount < 3) {
            for (int i = std::max(32, k - 4); i <= std::min(235, k + 4); ++i)
                smoothed[i] = 0.0f;
            k = largest();
            if (k < 0 || smoothed[k] < 0.55f * reference)
                break;
            candidates[candidateCount++] = 2 * k;
        }
    }
    if (candidateCount == 0) { // no vote above zero: no pitch
        *pitchHz = 132;
        *pitchScore = 0;
        return;
    }

    // Score each candidate against a harmonic comb over the whole band. A bin's presence
    // and so their sum do not depend on the candidate; they are worked out once.
    std::array<float, Last + 1> presence;
    for (int l = First; l <= Last; ++l)
        presence[l] = OnePlusTanh(0.17f * (db[l] - threshold[l] - 1.0f));
    // The weighted presences of each candidate, then their sums in bin order, the three
    // candidates' sums side by side. The three candidates go through each loop together, a
    // missing one as a copy of the first, whose sum is never read. Split into loops so that
    // the divisions vectorise around the one table lookup.
    float period[3];
    for (int c = 0; c < 3; ++c) {
        const int32_t candidate = candidates[c < candidateCount ? c : 0];
        period[c] = static_cast<float>(candidate) / 11025.0f * 2048.0f;
    }
    std::array<std::array<float, Last + 1>, 3> weighted;
    std::array<std::array<float, Last + 1>, 3> harmonic;
    std::array<std::array<int, Last + 1>, 3> combIndex;
    std::array<std::array<float, Last + 1>, 3> comb;
    for (int l = First; l <= Last; ++l) {
        for (int c = 0; c < 3; ++c) {
            const float v = static_cast<float>(l) / period[c];
            // v is positive and small, so truncation is the floor.
            const float fraction = v - static_cast<float>(static_cast<int>(v));
            combIndex[c][l] = std::clamp(static_cast<int>(fraction * 100.0f), 0, 100);
            harmonic[c][l] = v;
        }
    }
    for (int l = First; l <= Last; ++l) {
        comb[0][l] = harmonicComb[combIndex[0][l]];
        comb[1][l] = harmonicComb[combIndex[1][l]];
        comb[2][l] = harmonicComb[combIndex[2][l]];
    }
    for (int c = 0; c < 3; ++c) {
        for (int l = First; l <= Last; ++l)
            weighted[c][l] = comb[c][l] / (harmonic[c][l] + 1.5f) * presence[l];
    }
    // The presences' sum runs beside the candidates' sums, each in bin order.
    float a = 0.0f;
    float w[3] = {0.0f, 0.0f, 0.0f};
    for (int l = First; l <= Last; ++l) {
        a = a + presence[l];
        w[0] = w[0] + weighted[0][l];
        w[1] = w[1] + weighted[1][l];
        w[2] = w[2] + weighted[2][l];
    }
    int bestPitch = 0;
    float bestScore = -1.0f;
    for (int c = 0; c < candidateCount; ++c) {
        const float score = 50.0f * (1.0f + std::tanh(1.5f * w[c] / a - 0.2f));
        if (score > bestScore) { // a score that is not a number never wins
            bestScore = score;
            bestPitch = candidates[c];
        }
    }
    if (bestPitch == 0) {
        *pitchHz = 132;
        *pitchScore = 0;
    } else {
        *pitchHz = bestPitch;
        *pitchScore = static_cast<int32_t>(bestScore);
    }
}

SG_DISPATCH(Pitch, (const float* db, const float* harmonicComb, int32_t* pitchHz, int32_t* pitchScore),
            (db, harmonicComb, pitchHz, pitchScore))

} // namespace

VoiceEngine::VoiceEngine()
{
    for (int i = 0; i < TransformLength; ++i)
        halfWindow[i] = 0.54 - 0.46 * std::cos(Pi * (i + 0.5) / 2048.0);
    for (int i = 0; i < TransformLength; ++i)
        fallingWindow[i] = halfWindow[TransformLength - 1 - i] / 32767.0;
    for (int i = 0; i < TransformLength; ++i)
        risingWindow[i] = halfWindow[i] / 32767.0;
    for (int i = 0; i < CombEntries; ++i) {
        const float b = static_cast<float>(i) / 100.0f;
        const float q = b * (1.0f - b);
        const float t = 50.0f * (0.015f - q * q);
        harmonicComb[i] = 7.0f * std::tanh(t);
    }
    plan = SharedPlan();
}

VoiceEngine::~VoiceEngine() = default;

void VoiceEngine::UseBaseCopyForTesting(bool base)
{
#if defined(SG_WIDE_VECTORS)
    wideChoice.store(base ? 0 : -1, std::memory_order_relaxed);
#else
    (void)base;
#endif
}

const VoiceResult& VoiceEngine::Result() const
{
    return result;
}

int VoiceEngine::FrameStart(int bufferIndex)
{
    // The frame ends with the last sample of buffer bufferIndex.
    return ((bufferIndex + 1) * BufferSamples + RingSamples - FrameSamples) % RingSamples;
}

bool VoiceEngine::AnalyseFrame(const int16_t* ring, int bufferIndex, const Rect& viewArea)
{
    const int b = ((bufferIndex % RingBuffers) + RingBuffers) % RingBuffers;
    return AnalyseFrameAt(ring, RingSamples, FrameStart(b), viewArea);
}

bool VoiceEngine::AnalyseFrameAt(const int16_t* ring, int ringLength, int frameStart,
                                 const Rect& viewArea)
{
    if (method == AnalysisMethod::Precise)
        return AnalysePrecise(ring, ringLength, frameStart, viewArea);
    ComputeSpectrum(ring, ringLength, frameStart);
    if (result.level < 3) {
        result.pitchHz = 0;
        result.pitchScore = 0;
        for (auto& c : result.candidates)
            c.confidence = 0;
        return true;
    }
    EstimatePitch();
    ComputeEnvelope();
    EstimateFormants(envelope.data(), viewArea);
    return true;
}

void VoiceEngine::SetMethod(AnalysisMethod value)
{
    if (value != method)
        precise.Reset();
    method = value;
}

bool VoiceEngine::AnalysePrecise(const int16_t* ring, int ringLength, int frameStart,
                                 const Rect& viewArea)
{
    // The same gather and level gate as the standard chain, then the precise method.
    if (ringLength < FrameSamples) {
        result = VoiceResult{};
        return true;
    }
    const int s = ((frameStart % ringLength) + ringLength) % ringLength;
    const int first = std::min(FrameSamples, ringLength - s);
    int16_t low = 0;
    int16_t high = 0;
    Gather(ring + s, first, frame.data(), &low, &high);
    Gather(ring, FrameSamples - first, frame.data() + first, &low, &high);
    const int largest = std::max(-static_cast<int>(low), static_cast<int>(high));
    result.level = static_cast<int32_t>(static_cast<double>(largest) / 32767.0 * 100.0);
    if (result.level < 3) {
        result.pitchHz = 0;
        result.pitchScore = 0;
        for (auto& c : result.candidates)
            c.confidence = 0;
        precise.Reset();
        return true;
    }
    precise.Analyse(frame.data(), viewArea, result);
    return true;
}

bool VoiceEngine::ComputeSpectrum(const int16_t* ring, int ringLength, int frameStart)
{
    if (ringLength < FrameSamples) {
        result.level = 0;
        return true;
    }
    // Gather the frame contiguously (two pieces when it wraps) so the loops below need no wrap.
    const int s = ((frameStart % ringLength) + ringLength) % ringLength;
    const int first = std::min(FrameSamples, ringLength - s);
    int16_t low = 0;
    int16_t high = 0;
    Gather(ring + s, first, frame.data(), &low, &high);
    Gather(ring, FrameSamples - first, frame.data() + first, &low, &high);
    const int largest = std::max(-static_cast<int>(low), static_cast<int>(high));
    const double peak = static_cast<double>(largest) / 32767.0;

    result.level = static_cast<int32_t>(peak * 100.0);
    if (result.level < 3)
        return true;

    // Only a frame that passes the gate is windowed and transformed.
    Fold(frame.data(), risingWindow.data(), fallingWindow.data(), fftIn.data());
    auto* out = reinterpret_cast<fftw_complex*>(fftOut.data());
    if (!plan)
        return true; // no transform available: the level stands, the spectra keep theirs
    fftw_execute_dft_r2c(plan, fftIn.data(), out);

    const float peakF = static_cast<float>(peak);
    const float d = static_cast<float>(static_cast<double>(peakF) * 2048.0 * 0.00015);
    Spectra(fftOut.data(), d, magnitude.data(), spectrumLinear.data());
    // The pitch band now; the rest of the decibel spectrum, which no stage reads, only when
    // someone asks for it.
    dbReference = Decibels(d);
    DecibelBins(magnitude.data(), dbReference, PitchFirstBin, PitchLastBin + 1, spectrumDb.data());
    dbOutsidePitchBandPending = true;
    return true;
}

void VoiceEngine::CompleteSpectrumDb() const
{
    if (!dbOutsidePitchBandPending)
        return;
    dbOutsidePitchBandPending = false;
    DecibelBins(magnitude.data(), dbReference, 0, PitchFirstBin, spectrumDb.data());
    DecibelBins(magnitude.data(), dbReference, PitchLastBin + 1, SpectrumBins, spectrumDb.data());
}

void VoiceEngine::EstimatePitch()
{
    Pitch(spectrumDb.data(), harmonicComb.data(), &result.pitchHz, &result.pitchScore);
}

EnvelopeParameters VoiceEngine::ChooseEnvelopeParameters(int32_t pitchHz, int32_t pitchScore)
{
    const float u = static_cast<float>(pitchHz) * 0.18575963f;
    const float score = static_cast<float>(pitchScore);
    const float a = 0.5f * std::tanh((score - 42.0f) / 10.0f) + 0.5f;
    EnvelopeParameters p;
    p.blendedPitch = a * u + (1.0f - a) * 24.148752f;
    if (pitchScore < 53) {
        // An untrusted pitch: filters for the blended pitch, no comb average.
        const float b = p.blendedPitch;
        p.smoothing = 3.51f / b;
        p.stiffness = 18.6f / (b * b);
        p.damping = 1.0f - 10.9f / b;
        p.lag = static_cast<int>(0.141f * b + 0.5f);
        p.combSpacing = 0.0f;
    } else {
        p.smoothing = 3.2f / u;
        p.stiffness = 10.7f / (u * u);
        p.damping = 1.0f - 2.36f / u;
        p.lag = static_cast<int>(0.22f * u + 0.5f);
        p.combSpacing = 0.25f * u;
    }
    return p;
}

void VoiceEngine::ComputeEnvelope()
{
    const EnvelopeParameters p = ChooseEnvelopeParameters(result.pitchHz, result.pitchScore);
    SmoothEnvelope(envelope.data(), spectrumLinear.data(), SpectrumBins, p.smoothing,
                   p.stiffness, p.damping, p.lag, 0.016149903f, 0.25f, p.combSpacing, true,
                   scratch.data());

    // Lower the fundamental and second harmonic, by 5.8 dB at bin 0 fading to 0 at 2 B.
    const float k = 2.9f / p.blendedPitch;
    const int last = std::min(SpectrumBins - 1, static_cast<int>(2.0f * p.blendedPitch));
    for (int i = 0; i <= last; ++i)
        envelope[i] += static_cast<float>(i) * k - 5.8f;
}

void VoiceEngine::SmoothEnvelope(float* out, const float* in, int n, float smoothing,
                                 float stiffness, float damping, int lag, float baselineRate,
                                 float baselineMix, float combSpacing, bool toDecibels,
                                 float* scratch)
{
    SmoothEnvelopeChain(out, in, n, smoothing, stiffness, damping, lag, baselineRate,
                        baselineMix, combSpacing, toDecibels, scratch);
}

void VoiceEngine::EstimateFormants(const float* smoothed, const Rect& viewArea)
{
    // Peaks: downward zero crossings of a ten-bin slope, mildly favouring 800 Hz.
    struct Peak {
        float position;
        float strength;
    };
    constexpr int First = 29;
    constexpr int Last = 777;
    constexpr int Count = Last - First + 1;
    // All slopes first, in a loop that vectorises; slope[0] stands for the slope before the
    // first bin, which counts as rising never.
    alignas(16) std::array<float, Count + 1> slope;
    slope[0] = -1.0f;
    for (int i = 0; i < Count; ++i)
        slope[i + 1] = smoothed[First + i + 5] - smoothed[First + i - 5];
    std::array<Peak, 64> peaks{};
    int peakCount = 0;
    auto addPeak = [&](int i) {
        const float d = slope[i + 1];
        const float previous = slope[i];
        const float p = static_cast<float>(First + i) + d / (previous - d);
        const float off = 148.60771f - p;
        peaks[peakCount++] = {p, smoothed[First + i] - 0.005383301f * off * off / p};
    };
    int i = 0;
#if defined(__SSE2__)
    // Crossings four bins at a time: a falling slope after one that was not falling.
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= Count && peakCount < 64; i += 4) {
        const __m128 d = _mm_loadu_ps(slope.data() + i + 1);
        const __m128 previous = _mm_loadu_ps(slope.data() + i);
        int hits = _mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(d, zero), _mm_cmpge_ps(previous, zero)));
        while (hits != 0 && peakCount < 64) {
            addPeak(i + std::countr_zero(static_cast<unsigned>(hits)));
            hits &= hits - 1;
        }
    }
#endif
    for (; i < Count && peakCount < 64; ++i) {
        if (slope[i + 1] < 0.0f && slope[i] >= 0.0f)
            addPeak(i);
    }

    // The axis whose edges sum lower carries F1 (the sums compared as wide integers).
    const int64_t vertical = int64_t{viewArea.top} + viewArea.bottom;
    const int64_t horizontal = int64_t{viewArea.left} + viewArea.right;
    const bool f1Vertical = vertical < horizontal;
    const FormantRange r1 = f1Vertical ? MakeRange(viewArea.top, viewArea.bottom)
                                       : MakeRange(viewArea.left, viewArea.right);
    const FormantRange r2 = f1Vertical ? MakeRange(viewArea.left, viewArea.right)
                                       : MakeRange(viewArea.top, viewArea.bottom);

    std::array<FormantSlot, 4> f1{};
    std::array<FormantSlot, 4> f2{};
    for (int i = 0; i < peakCount; ++i) {
        const float f = peaks[i].position * BinHz;
        if (r1.lo <= f && f < r1.hi) {
            const float z = r1.k * (f - r1.centre) * (f - r1.centre);
            InsertRanked(f1, peaks[i].strength - z * z, f);
        }
        if (r2.lo <= f && f < r2.hi) {
            const float z = r2.k * (f - r2.centre) * (f - r2.centre);
            InsertRanked(f2, peaks[i].strength - z * z, f);
        }
    }

    // Pairs, ranked into three slots that keep earlier points until a pair reaches them.
    int32_t scores[3] = {0, 0, 0};
    FormantCandidate* slots = result.candidates;
    for (const auto& a : f1) {
        if (!(a.score >= -900.0f))
            continue;
        for (const auto& b : f2) {
            if (!(b.score >= -900.0f) || b.hz < a.hz)
                continue;
            const int32_t bonus = std::fabs(a.hz - b.hz) < 5.0f ? 9250 : 10000;
            const int32_t score = static_cast<int32_t>((a.score + b.score) * 100.0f) + bonus;
            const int32_t one = static_cast<int32_t>(a.hz + 0.5f);
            const int32_t two = static_cast<int32_t>(b.hz + 0.5f);
            const HzPoint point = f1Vertical ? HzPoint{two, one} : HzPoint{one, two};
            int at;
            if (score > scores[0])
                at = 0;
            else if (score > scores[1])
                at = 1;
            else if (score > scores[2])
                at = 2;
            else
                continue;
            for (int s = 2; s > at; --s) {
                scores[s] = scores[s - 1];
                slots[s].point = slots[s - 1].point;
            }
            scores[at] = score;
            slots[at].point = point;
        }
    }

    // Soft maximum with a fixed share for "none of these". The exponent is capped so that an
    // extreme envelope cannot overflow into a confidence that is not a number.
    float weights[3];
    float total = 0.45f;
    for (int s = 0; s < 3; ++s) {
        const float x = std::min(static_cast<float>(scores[s]) / 500.0f - 22.5f, 80.0f);
        weights[s] = std::exp(x);
        total += weights[s];
    }
    for (int s = 0; s < 3; ++s)
        slots[s].confidence = static_cast<int32_t>(weights[s] * 100.0f / total);
}
