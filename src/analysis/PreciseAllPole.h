#pragma once

#include "analysis/PreciseHarmonics.h"

#include <array>

// An all-pole model fitted to the powers of the harmonics themselves rather than to the
// spectrum between them: the Itakura-Saito distance to the harmonic samples is minimised by
// fixed-point steps from the ordinary linear prediction of the line spectrum. A plain fit to
// the spectrum pulls a formant onto the nearest harmonic at high pitch; this one does not.
// The model covers 0 Hz to a ceiling, as if the sound had been sampled at twice the ceiling.
class PreciseAllPole {
public:
    static constexpr int MaxOrder = 14;

    struct Resonance {
        float hz = 0;
        float bandwidth = 0;
    };
    struct Fit {
        bool ok = false;
        float distance = 0; // Itakura-Saito distance per harmonic; smaller fits better
        int count = 0;      // resonances, lowest first
        std::array<Resonance, MaxOrder / 2> resonances{};
    };

    // hz and power: count harmonics, ascending; those below ceilingHz are used. order is even
    // and at most MaxOrder.
    Fit Analyse(const float* hz, const float* power, int count, float ceilingHz, int order,
                int iterations);

private:
    static constexpr int Harmonics = PreciseHarmonics::MaxHarmonics;
    // cos and sin of each harmonic's frequency times 0..MaxOrder.
    alignas(32) std::array<std::array<double, Harmonics>, MaxOrder + 1> cosines{};
    alignas(32) std::array<std::array<double, Harmonics>, MaxOrder + 1> sines{};
    alignas(32) std::array<double, Harmonics> samples{};
};
