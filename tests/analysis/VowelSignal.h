#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

// A steady vowel: an impulse train at pitchHz through three two-pole resonances, built by
// summing its harmonics with the resonators' gain and phase (its exact steady state), then
// scaled so that the largest sample magnitude is peak. At 120 Hz the waveform repeats every
// 735 samples, so every 4096-sample frame holds the same peak.
inline std::vector<int16_t> SyntheticVowel(int samples, double pitchHz = 120.0, int peak = 16384,
                                           double f1 = 700, double f2 = 1200, double f3 = 2500,
                                           double rate = 11025.0)
{
    const double pi = 3.14159265358979323846;
    const double formants[3] = {f1, f2, f3};
    const double bandwidths[3] = {100, 110, 150};
    std::vector<double> x(samples, 0.0);
    for (int h = 1; h * pitchHz < rate / 2; ++h) {
        const double w = 2 * pi * h * pitchHz / rate;
        std::complex<double> gain = 1.0;
        const std::complex<double> z1 = std::polar(1.0, -w);
        for (int r = 0; r < 3; ++r) {
            const double radius = std::exp(-pi * bandwidths[r] / rate);
            const double theta = 2 * pi * formants[r] / rate;
            gain /= 1.0 - 2 * radius * std::cos(theta) * z1 + radius * radius * z1 * z1;
        }
        for (int n = 0; n < samples; ++n)
            x[n] += std::abs(gain) * std::cos(w * n + std::arg(gain));
    }
    double largest = 0;
    for (double v : x)
        largest = std::max(largest, std::fabs(v));
    std::vector<int16_t> out(samples);
    for (int n = 0; n < samples; ++n)
        out[n] = static_cast<int16_t>(std::lround(x[n] / largest * peak));
    return out;
}

// x passed in place through a two-pole resonance at hz with the given bandwidth, from rest.
inline void Resonate(std::vector<double>& x, double hz, double bandwidth, double rate = 11025.0)
{
    const double pi = 3.14159265358979323846;
    const double r = std::exp(-pi * bandwidth / rate);
    const double c = 2 * r * std::cos(2 * pi * hz / rate);
    double y1 = 0, y2 = 0;
    for (double& v : x) {
        const double y = v + c * y1 - r * r * y2;
        y2 = y1;
        y1 = y;
        v = y;
    }
}
