// The formant stage: peaks of the envelope within the view area, paired into three ranked
// candidates for F1 and F2 with their confidences.
#include "analysis/VoiceEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace {

constexpr float BinHz = 5.38330078125f; // 11025 / 2048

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

} // namespace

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

    const bool f1Vertical = F1IsVertical(viewArea);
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
