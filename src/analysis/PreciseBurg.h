#pragma once

#include "analysis/Resonance.h"

#include <array>

// An all-pole model of the waveform itself, by Burg's method over a Gaussian window of the
// newest 50 ms after a gentle pre-emphasis, at the full sample rate. Where the harmonics lie
// close together (low and middle voices) the waveform holds more evidence of a weak formant
// than the harmonics' peaks alone. Allocates nothing.
class PreciseBurg {
public:
    static constexpr int Window = 552;
    static constexpr int MaxOrder = 14;

    using Resonance = ::Resonance;
    struct Fit {
        bool ok = false;
        int count = 0; // resonances, lowest first
        std::array<Resonance, MaxOrder / 2> resonances{};
    };

    PreciseBurg();
    // newest holds Window samples, oldest first; order is even, at most MaxOrder.
    Fit Analyse(const float* newest, int order);

private:
    // The sum of x[i] y[i] from i = from to the window's end.
    static double Products(const double* x, const double* y, int from);

    std::array<double, Window> window{};
    alignas(32) std::array<double, Window> forward{};
    // The delayed backward error of this stage and of the next, in turn.
    alignas(32) std::array<std::array<double, Window>, 2> delayedErrors{};
};
