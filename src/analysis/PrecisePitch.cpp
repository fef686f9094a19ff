#include "analysis/PrecisePitch.h"

#include "core/Frame.h"

#include <algorithm>
#include <cmath>

namespace {

// A dip is taken as the period when it comes this near the deepest dip: the first such dip,
// because the period's multiples dip almost as deeply, and not a shallower one, because a
// strong second harmonic dips at half the period.
constexpr float DeepestFactor = 1.5f;
constexpr float DeepestMargin = 0.04f;

// Sum of x[j] * y[j] over a window, in eight running sums so that it vectorises without
// reordering what the compiler may not.
float Dot(const float* x, const float* y)
{
    constexpr int Lanes = 8;
    float lanes[Lanes] = {};
    int j = 0;
    for (; j + Lanes <= PrecisePitch::Window; j += Lanes) {
        for (int l = 0; l < Lanes; ++l)
            lanes[l] += x[j + l] * y[j + l];
    }
    float sum = 0;
    for (; j < PrecisePitch::Window; ++j)
        sum += x[j] * y[j];
    for (int l = 0; l < Lanes; ++l)
        sum += lanes[l];
    return sum;
}

} // namespace

PrecisePitch::Estimate PrecisePitch::Analyse(const float* x)
{
    // The squared difference between the sound and itself a lag later, over the energy of
    // both stretches: 0 for a lag that repeats the sound exactly, about 1 for noise.
    double energy0 = 0;
    for (int j = 0; j < Window; ++j)
        energy0 += double{x[j]} * x[j];
    if (!(energy0 > 0))
        return {};
    double energyT = energy0;
    for (int t = 1; t < MinLag - 1; ++t)
        energyT += double{x[t + Window - 1]} * x[t + Window - 1] - double{x[t - 1]} * x[t - 1];
    difference.fill(2.0f);
    for (int t = std::max(1, MinLag - 1); t <= MaxLag; ++t) {
        energyT += double{x[t + Window - 1]} * x[t + Window - 1] - double{x[t - 1]} * x[t - 1];
        const float r = Dot(x, x + t);
        const double both = energy0 + std::max(energyT, 0.0);
        difference[t] = both > 0 ? static_cast<float>(std::max(0.0, 1.0 - 2.0 * r / both)) : 2.0f;
    }

    // Each dip's bottom between samples, from a parabola through it and its neighbours: a
    // short period's dip is narrow, and its samples alone can miss the bottom by far.
    struct Dip {
        int lag;
        float shift;
        float bottom;
    };
    std::array<Dip, MaxLag / 2 + 1> dips{};
    int dipCount = 0;
    float deepest = 2.0f;
    for (int t = MinLag; t < MaxLag && dipCount < static_cast<int>(dips.size()); ++t) {
        const float a = difference[t - 1];
        const float b = difference[t];
        const float c = difference[t + 1];
        if (!(b <= a && b < c))
            continue;
        const float curvature = a - 2 * b + c;
        const float shift = curvature > 0 ? std::clamp(0.5f * (a - c) / curvature, -0.5f, 0.5f) : 0.0f;
        const float bottom = std::max(0.0f, b - 0.25f * (a - c) * shift);
        dips[dipCount++] = {t, shift, bottom};
        deepest = std::min(deepest, bottom);
    }
    if (dipCount == 0)
        return {};
    const float threshold = deepest * DeepestFactor + DeepestMargin;
    const Dip* best = &dips[0];
    for (int i = 0; i < dipCount; ++i) {
        if (dips[i].bottom <= threshold) {
            best = &dips[i];
            break;
        }
    }
    const float periodicity = std::clamp(1.0f - best->bottom, 0.0f, 1.0f);
    if (best->lag <= MinLag)
        return {0.0f, periodicity};
    const float shift = best->shift;
    const float lag = static_cast<float>(best->lag) + shift;
    return {static_cast<float>(SampleRate) / lag, periodicity};
}
