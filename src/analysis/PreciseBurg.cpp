#include "analysis/PreciseBurg.h"

#include "analysis/PolynomialRoots.h"
#include "core/Frame.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

namespace {

constexpr double Pi = 3.14159265358979323846;
// +6 dB per octave above this: the source's fall, so that the upper formants weigh as much as
// the first in the fit.
constexpr double PreEmphasisHz = 50;
// Resonances this near 0 Hz or the Nyquist frequency model the spectrum's tilt, not a formant.
constexpr double EdgeHz = 50;

} // namespace

PreciseBurg::PreciseBurg()
{
    // A Gaussian falling to zero at the ends: its side lobes are low, and it weighs the middle
    // period or two most, so a glide blurs little.
    const double edge = std::exp(-12.0);
    for (int i = 0; i < Window; ++i) {
        const double t = (i + 0.5) / Window - 0.5;
        window[i] = (std::exp(-48.0 * t * t) - edge) / (1 - edge);
    }
}

double PreciseBurg::Products(const double* x, const double* y, int from)
{
    // In lanes, so that the sum vectorises without reordering what the compiler may not.
    constexpr int Lanes = 4;
    double lanes[Lanes] = {};
    int i = from;
    for (; i + Lanes <= Window; i += Lanes) {
        for (int l = 0; l < Lanes; ++l)
            lanes[l] += x[i + l] * y[i + l];
    }
    double sum = 0;
    for (; i < Window; ++i)
        sum += x[i] * y[i];
    for (const double l : lanes)
        sum += l;
    return sum;
}

PreciseBurg::Fit PreciseBurg::Analyse(const float* newest, int order)
{
    Fit fit;
    order = std::clamp(order & ~1, 2, MaxOrder);
    const double alpha = std::exp(-2 * Pi * PreEmphasisHz / SampleRate);
    double energy = 0;
    for (int i = Window - 1; i >= 1; --i) {
        forward[i] = (newest[i] - alpha * newest[i - 1]) * window[i];
        energy += forward[i] * forward[i];
    }
    forward[0] = 0;
    if (!(energy > 0))
        return fit;
    // delayed[n] holds the backward error one sample back, so that every loop below runs along
    // both errors at the same index, with no dependence between iterations.
    double* delayed = delayedErrors[0].data();
    double* next = delayedErrors[1].data();
    delayed[0] = 0;
    std::copy(forward.begin(), forward.end() - 1, delayed + 1);
    double num = Products(forward.data(), delayed, 1);
    double den = Products(forward.data(), forward.data(), 1) + Products(delayed, delayed, 1);

    std::array<double, MaxOrder + 1> a{};
    std::array<double, MaxOrder + 1> previous{};
    a[0] = 1;
    for (int m = 1; m <= order; ++m) {
        if (!(den > 0))
            return fit;
        const double k = -2 * num / den;
        previous = a;
        for (int i = 1; i < m; ++i)
            a[i] = previous[i] + k * previous[m - i];
        a[m] = k;
        if (m == order)
            break;
        // The next stage's delayed backward error from this stage's errors, then the forward one.
        const double lastBackward = delayed[Window - 1] + k * forward[Window - 1];
        for (int n = m + 1; n < Window; ++n)
            next[n] = delayed[n - 1] + k * forward[n - 1];
        for (int n = m; n < Window; ++n)
            forward[n] += k * delayed[n];
        std::swap(delayed, next);
        num = Products(forward.data(), delayed, m + 1);
        // The errors' energy falls by 1 - k^2 with each stage; the next stage leaves out the
        // first forward and the last backward error.
        den = (1 - k * k) * den - forward[m] * forward[m] - lastBackward * lastBackward;
    }

    std::array<double, MaxOrder + 1> ascending{};
    for (int i = 0; i <= order; ++i)
        ascending[i] = a[order - i];
    std::array<std::complex<double>, MaxOrder> roots{};
    PolynomialRoots(ascending.data(), order, roots.data());
    for (int k = 0; k < order; ++k) {
        std::complex<double> z = roots[k];
        if (std::norm(z) > 1)
            z = 1.0 / std::conj(z);
        if (!(z.imag() > 0))
            continue;
        const double hz = std::arg(z) * SampleRate / (2 * Pi);
        if (hz < EdgeHz || hz > SampleRate / 2.0 - EdgeHz)
            continue;
        const double bandwidth = -std::log(std::max(std::abs(z), 1e-9)) * SampleRate / Pi;
        if (fit.count < static_cast<int>(fit.resonances.size()))
            fit.resonances[fit.count++] = {static_cast<float>(hz), static_cast<float>(bandwidth)};
    }
    // A handful of values, lowest first, in place.
    for (int i = 1; i < fit.count; ++i) {
        for (int j = i; j > 0 && fit.resonances[j].hz < fit.resonances[j - 1].hz; --j)
            std::swap(fit.resonances[j], fit.resonances[j - 1]);
    }
    fit.ok = true;
    return fit;
}
