#pragma once

#include "analysis/PreciseHarmonics.h"
#include "analysis/Resonance.h"

#include <array>
#include <complex>

// An all-pole model fitted to the powers of the harmonics themselves rather than to the
// spectrum between them: the Itakura-Saito distance to the harmonic samples is minimised by
// fixed-point steps from the ordinary linear prediction of the line spectrum. A plain fit to
// the spectrum pulls a formant onto the nearest harmonic at high pitch; this one does not.
// The model covers 0 Hz to a ceiling, as if the sound had been sampled at twice the ceiling.
class PreciseAllPole {
public:
    static constexpr int MaxOrder = 14;

    using Resonance = ::Resonance;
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

    // Moves resonance `index` of the latest successful fit, its bandwidth held at a typical
    // voice's, to where the model then fits the harmonics best: the nearest such frequency
    // downhill from where the fit put it, at most reachHz away, not below lowestHz and not past
    // the neighbouring resonances. The other resonances stay. With few harmonics about a
    // formant the fit can trade its bandwidth against its frequency; holding the bandwidth
    // settles where between the harmonics it lies.
    Resonance Refine(int index, float lowestHz, float reachHz);
    // A formant's bandwidth in real voices, roughly, at frequency hz.
    static float TypicalBandwidth(float hz) { return 50.0f + 0.04f * hz; }

private:
    // The model's distance to the harmonics with one pole pair at radius and angle and the
    // rest of the model as it is: rest holds the samples times the rest's inverse response.
    double DistanceWith(const double* rest, double radius, double angle) const;

    static constexpr int Harmonics = PreciseHarmonics::MaxHarmonics;
    // cos and sin of each harmonic's frequency times 0..MaxOrder.
    alignas(32) std::array<std::array<double, Harmonics>, MaxOrder + 1> cosines{};
    alignas(32) std::array<std::array<double, Harmonics>, MaxOrder + 1> sines{};
    alignas(32) std::array<double, Harmonics> samples{};
    // Of the latest fit: harmonics used, the model's band, and its poles inside the unit
    // circle: the upper one of each complex pair in the order of its resonances, then the real.
    int used = 0;
    double ceiling = 0;
    int pairs = 0;
    int poleCount = 0;
    std::array<std::complex<double>, MaxOrder> poles{};
};
