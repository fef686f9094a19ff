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
    backward = forward;

    std::array<double, MaxOrder + 1> a{};
    std::array<double, MaxOrder + 1> previous{};
    a[0] = 1;
    for (int m = 1; m <= order; ++m) {
        double num = 0;
        double den = 0;
        for (int n = m; n < Window; ++n) {
            num += forward[n] * backward[n - 1];
            den += forward[n] * forward[n] + backward[n - 1] * backward[n - 1];
        }
        if (!(den > 0))
            return fit;
        const double k = -2 * num / den;
        previous = a;
        for (int i = 1; i < m; ++i)
            a[i] = previous[i] + k * previous[m - i];
        a[m] = k;
        // Downwards, so that each backward error is read before it is replaced.
        for (int n = Window - 1; n >= m; --n) {
            const double f = forward[n];
            forward[n] = f + k * backward[n - 1];
            backward[n] = backward[n - 1] + k * f;
        }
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
