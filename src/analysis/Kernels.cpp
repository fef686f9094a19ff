#include "analysis/Kernels.h"

#include "analysis/VoiceEngine.h"

#include <algorithm>
#include <cmath>

namespace kernels {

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

} // namespace kernels
