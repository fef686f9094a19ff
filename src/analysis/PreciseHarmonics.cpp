#include "analysis/PreciseHarmonics.h"

#include "analysis/TransformPlans.h"
#include "core/Frame.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr float BinHz = static_cast<float>(SampleRate) / PreciseHarmonics::TransformLength;
// Periods under the window: enough to separate the harmonics, few enough to follow a glide.
constexpr float PeriodsPerWindow = 4.5f;

} // namespace

PreciseHarmonics::PreciseHarmonics()
{
    plan = SharedRealPlan(TransformLength);
    in = fftw_alloc_real(TransformLength);
    out = fftw_alloc_real(TransformLength + 2);
    std::fill(in, in + TransformLength, 0.0);
}

PreciseHarmonics::~PreciseHarmonics()
{
    fftw_free(in);
    fftw_free(out);
}

int PreciseHarmonics::Analyse(const float* newest, float pitchHz)
{
    count = 0;
    if (!plan || !(pitchHz > 0))
        return 0;
    const int length = std::clamp(static_cast<int>(PeriodsPerWindow * SampleRate / pitchHz + 0.5f),
                                  ShortestWindow, LongestWindow);
    if (length != windowLength) {
        windowLength = length;
        // The cosine by rotation: the length follows the pitch, so this runs often.
        const double step = 2 * Pi / length;
        const double c = std::cos(step);
        const double s = std::sin(step);
        double x = std::cos(0.5 * step);
        double y = std::sin(0.5 * step);
        for (int i = 0; i < length; ++i) {
            window[i] = static_cast<float>(0.5 - 0.5 * x);
            const double next = x * c - y * s;
            y = y * c + x * s;
            x = next;
        }
    }
    const float* x = newest + LongestWindow - length;
    for (int i = 0; i < length; ++i)
        in[i] = double{x[i]} * window[i];
    std::fill(in + length, in + TransformLength, 0.0);
    fftw_execute_dft_r2c(plan, in, reinterpret_cast<fftw_complex*>(out));
    for (int k = 0; k <= TransformLength / 2; ++k) {
        const double re = out[2 * k];
        const double im = out[2 * k + 1];
        bins[k] = static_cast<float>(re * re + im * im) + 1e-12f;
    }

    // Each harmonic at the strongest bin within a third of the pitch of its multiple, refined
    // by a parabola through the logarithms of that bin and its neighbours.
    const float reach = std::max(pitchHz * 0.33f, 1.5f * BinHz);
    for (int m = 1; count < MaxHarmonics; ++m) {
        const float centre = m * pitchHz;
        if (centre > HighestHz)
            break;
        const int lo = std::max(1, static_cast<int>((centre - reach) / BinHz));
        const int hi = std::min(TransformLength / 2 - 1, static_cast<int>((centre + reach) / BinHz) + 1);
        int best = lo;
        for (int k = lo + 1; k <= hi; ++k) {
            if (bins[k] > bins[best])
                best = k;
        }
        const float a = std::log(bins[best - 1]);
        const float b = std::log(bins[best]);
        const float c = std::log(bins[best + 1]);
        const float curvature = a - 2 * b + c;
        float shift = 0;
        float top = b;
        if (curvature < 0) {
            shift = std::clamp(0.5f * (a - c) / curvature, -0.5f, 0.5f);
            top = b - 0.25f * (a - c) * shift;
        }
        hz[count] = (static_cast<float>(best) + shift) * BinHz;
        power[count] = std::exp(top);
        ++count;
    }
    return count;
}
