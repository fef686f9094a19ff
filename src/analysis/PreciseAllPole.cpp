#include "analysis/PreciseAllPole.h"

#include "analysis/PolynomialRoots.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int MaxOrder = PreciseAllPole::MaxOrder;
// The refinement's step along the frequency.
constexpr double StepHz = 12;
using Column = std::array<double, MaxOrder>;
using Factor = std::array<std::array<double, MaxOrder>, MaxOrder>;

// The lower triangle L of the Toeplitz matrix T(i, k) = r[|i - k|] = L L^T.
bool Cholesky(const double* r, int order, Factor& l)
{
    for (int i = 0; i < order; ++i) {
        for (int k = 0; k <= i; ++k) {
            double sum = r[i - k];
            for (int j = 0; j < k; ++j)
                sum -= l[i][j] * l[k][j];
            if (i == k) {
                if (!(sum > 0))
                    return false;
                l[i][i] = std::sqrt(sum);
            } else {
                l[i][k] = sum / l[k][k];
            }
        }
    }
    return true;
}

// x with L L^T x = b.
Column Solve(const Factor& l, int order, const Column& b)
{
    Column y{};
    for (int i = 0; i < order; ++i) {
        double sum = b[i];
        for (int j = 0; j < i; ++j)
            sum -= l[i][j] * y[j];
        y[i] = sum / l[i][i];
    }
    Column x{};
    for (int i = order - 1; i >= 0; --i) {
        double sum = y[i];
        for (int j = i + 1; j < order; ++j)
            sum -= l[j][i] * x[j];
        x[i] = sum / l[i][i];
    }
    return x;
}

// Levinson's recursion for the predictor of autocorrelation r (r[0] > 0); a[0] = 1.
bool Levinson(const double* r, int order, double* a)
{
    double error = r[0];
    a[0] = 1;
    for (int i = 1; i <= order; ++i)
        a[i] = 0;
    std::array<double, MaxOrder + 1> previous{};
    for (int i = 1; i <= order; ++i) {
        double acc = r[i];
        for (int j = 1; j < i; ++j)
            acc += a[j] * r[i - j];
        const double k = -acc / error;
        std::copy(a, a + i, previous.begin());
        for (int j = 1; j < i; ++j)
            a[j] = previous[j] + k * previous[i - j];
        a[i] = k;
        error *= 1 - k * k;
        if (!(error > 0))
            return false;
    }
    return true;
}

using Complex = std::complex<double>;

} // namespace

PreciseAllPole::Fit PreciseAllPole::Analyse(const float* hz, const float* power, int count,
                                            float ceilingHz, int order, int iterations)
{
    Fit fit;
    used = 0;
    pairs = 0;
    poleCount = 0;
    order = std::clamp(order & ~1, 2, MaxOrder);
    int n = 0;
    double mean = 0;
    while (n < count && n < Harmonics && hz[n] < ceilingHz) {
        mean += power[n];
        ++n;
    }
    if (n < order / 2 + 2 || !(mean > 0))
        return fit;
    mean /= n;

    // The harmonics' phases at each lag, by rotation from one sine and cosine each.
    for (int m = 0; m < n; ++m) {
        const double w = Pi * hz[m] / ceilingHz;
        const double c1 = std::cos(w);
        const double s1 = std::sin(w);
        cosines[0][m] = 1;
        sines[0][m] = 0;
        for (int i = 1; i <= order; ++i) {
            cosines[i][m] = cosines[i - 1][m] * c1 - sines[i - 1][m] * s1;
            sines[i][m] = sines[i - 1][m] * c1 + cosines[i - 1][m] * s1;
        }
        samples[m] = power[m] / mean;
    }

    std::array<double, MaxOrder + 1> r{};
    for (int i = 0; i <= order; ++i) {
        double acc = 0;
        for (int m = 0; m < n; ++m)
            acc += samples[m] * cosines[i][m];
        r[i] = acc / n;
    }
    r[0] *= 1.0 + 1e-9;

    std::array<double, MaxOrder + 1> a{};
    if (!Levinson(r.data(), order, a.data()))
        return fit;

    // The Toeplitz matrix of the autocorrelation, factored once for every step below.
    std::array<std::array<double, MaxOrder>, MaxOrder> factor{};
    if (!Cholesky(r.data(), order, factor))
        return fit;

    // Each step: the model's response at the harmonics, then the predictor that answers it.
    auto distanceOf = [&](const std::array<double, MaxOrder + 1>& coefficients,
                          Column* rhs) -> double {
        // The model's denominator at each harmonic, by lags so that the loops run along the
        // harmonics.
        std::array<double, Harmonics> re;
        std::array<double, Harmonics> im;
        std::fill(re.begin(), re.begin() + n, 0.0);
        std::fill(im.begin(), im.begin() + n, 0.0);
        for (int k = 0; k <= order; ++k) {
            const double c = coefficients[k];
            for (int m = 0; m < n; ++m) {
                re[m] += c * cosines[k][m];
                im[m] -= c * sines[k][m];
            }
        }
        std::array<double, Harmonics> magnitude;
        double gain = 0;
        for (int m = 0; m < n; ++m) {
            magnitude[m] = re[m] * re[m] + im[m] * im[m];
            gain += samples[m] * magnitude[m];
        }
        gain /= n;
        // The mean log ratio, as logs of products of a few ratios at a time.
        double distance = 0;
        for (int m = 0; m < n; m += 8) {
            double product = 1;
            for (int j = m; j < std::min(n, m + 8); ++j)
                product *= std::max(samples[j] * magnitude[j] / gain, 1e-30);
            distance -= std::log(product);
        }
        distance /= n;
        if (rhs) {
            for (int m = 0; m < n; ++m) {
                re[m] /= magnitude[m];
                im[m] /= magnitude[m];
            }
            for (int i = 1; i <= order; ++i) {
                double h = 0;
                for (int m = 0; m < n; ++m)
                    h += cosines[i][m] * re[m] - sines[i][m] * im[m];
                (*rhs)[i - 1] = gain * h / n - r[i];
            }
        }
        return distance;
    };

    Column rhs{};
    double distance = distanceOf(a, &rhs);
    // The fixed-point step can overshoot; a shorter step along it is tried before giving up.
    double reach = 1.0;
    for (int step = 0; step < iterations; ++step) {
        const Column next = Solve(factor, order, rhs);
        std::array<double, MaxOrder + 1> candidate = a;
        for (int k = 1; k <= order; ++k)
            candidate[k] = a[k] + reach * (next[k - 1] - a[k]);
        Column candidateRhs{};
        const double d = distanceOf(candidate, &candidateRhs);
        if (!(d < distance)) {
            reach *= 0.5;
            if (reach < 0.1)
                break;
            continue;
        }
        const bool settled = distance - d < 1e-6 * distance;
        a = candidate;
        rhs = candidateRhs;
        distance = d;
        reach = std::min(1.0, reach * 1.5);
        if (settled)
            break;
    }

    // Resonances from the roots of the predictor polynomial z^p + a1 z^(p-1) + ... + ap.
    std::array<double, MaxOrder + 1> ascending{};
    for (int i = 0; i <= order; ++i)
        ascending[i] = a[order - i];
    std::array<Complex, MaxOrder> roots{};
    PolynomialRoots(ascending.data(), order, roots.data());
    used = n;
    ceiling = ceilingHz;
    std::array<Complex, MaxOrder> real{};
    int realCount = 0;
    for (int k = 0; k < order; ++k) {
        Complex z = roots[k];
        if (std::norm(z) > 1)
            z = 1.0 / std::conj(z); // a root outside reflected inside: the same magnitude response
        if (z.imag() > 0)
            poles[pairs++] = z;
        else if (z.imag() == 0)
            real[realCount++] = z;
    }
    // The pairs by frequency, lowest first (a handful of values, in place), then the real poles.
    for (int i = 1; i < pairs; ++i) {
        for (int j = i; j > 0 && std::arg(poles[j]) < std::arg(poles[j - 1]); --j)
            std::swap(poles[j], poles[j - 1]);
    }
    std::copy(real.begin(), real.begin() + realCount, poles.begin() + pairs);
    poleCount = pairs + realCount;
    for (int k = 0; k < pairs && fit.count < static_cast<int>(fit.resonances.size()); ++k) {
        const double f = std::arg(poles[k]) * ceilingHz / Pi;
        const double b = -std::log(std::max(std::abs(poles[k]), 1e-9)) * 2 * ceilingHz / Pi;
        fit.resonances[fit.count++] = {static_cast<float>(f), static_cast<float>(b)};
    }
    fit.distance = static_cast<float>(distance);
    fit.ok = true;
    return fit;
}

double PreciseAllPole::DistanceWith(const double* rest, double radius, double angle) const
{
    // The pair's factor 1 - 2 r cos(angle) z^-1 + r^2 z^-2 at each harmonic.
    const double c = 2 * radius * std::cos(angle);
    const double rr = radius * radius;
    double mean = 0;
    double logs = 0;
    for (int m = 0; m < used; ++m) {
        const double re = 1 - c * cosines[1][m] + rr * cosines[2][m];
        const double im = c * sines[1][m] - rr * sines[2][m];
        const double v = std::max(rest[m] * (re * re + im * im), 1e-300);
        mean += v;
        logs += std::log(v);
    }
    // The Itakura-Saito distance with the best gain: the log of the mean over the mean log.
    return std::log(mean / used) - logs / used;
}

PreciseAllPole::Resonance PreciseAllPole::Refine(int index, float lowestHz, float reachHz)
{
    if (index < 0 || index >= pairs || used == 0)
        return {};
    // The samples times the inverse response of every other pole: what the pair has to whiten.
    std::array<double, Harmonics> rest{};
    for (int m = 0; m < used; ++m) {
        const std::complex<double> back(cosines[1][m], -sines[1][m]); // z^-1 at the harmonic
        double response = samples[m];
        for (int k = 0; k < poleCount; ++k) {
            if (k == index)
                continue;
            response *= std::norm(1.0 - poles[k] * back);
            if (k < pairs)
                response *= std::norm(1.0 - std::conj(poles[k]) * back);
        }
        rest[m] = response;
    }
    const double hzPerRadian = ceiling / Pi;
    auto radiusAt = [&](double hz) {
        return std::exp(-TypicalBandwidth(static_cast<float>(hz)) / (2 * hzPerRadian));
    };
    auto distanceAt = [&](double hz) {
        return DistanceWith(rest.data(), radiusAt(hz), hz / hzPerRadian);
    };
    const double start = std::arg(poles[index]) * hzPerRadian;
    const double previous = index > 0 ? std::arg(poles[index - 1]) * hzPerRadian : 0.0;
    const double following = index + 1 < pairs ? std::arg(poles[index + 1]) * hzPerRadian : ceiling;
    const double low = std::max({double{lowestHz}, start - reachHz, previous});
    const double high = std::min(start + reachHz, following);
    // Downhill in steps from the start, then the bottom of a parabola through the lowest step
    // and its neighbours.
    double best = std::clamp(start, low, high);
    double here = distanceAt(best);
    double below = best - StepHz >= low ? distanceAt(best - StepHz) : HUGE_VAL;
    double above = best + StepHz <= high ? distanceAt(best + StepHz) : HUGE_VAL;
    const double direction = below < above ? -1.0 : 1.0;
    for (;;) {
        double& ahead = direction < 0 ? below : above;
        double& behind = direction < 0 ? above : below;
        const double next = best + 2 * direction * StepHz;
        if (!(ahead < here) || next < low || next > high)
            break;
        behind = here;
        here = ahead;
        best += direction * StepHz;
        ahead = distanceAt(next);
    }
    if (below < HUGE_VAL && above < HUGE_VAL) {
        const double curvature = below - 2 * here + above;
        if (curvature > 0)
            best += std::clamp(0.5 * (below - above) / curvature, -1.0, 1.0) * StepHz;
    }
    poles[index] = std::polar(radiusAt(best), best / hzPerRadian);
    return {static_cast<float>(best), TypicalBandwidth(static_cast<float>(best))};
}
