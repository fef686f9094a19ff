#pragma once

#include <array>

struct fftw_plan_s;

// The harmonics of the newest few periods: frequency and power of each harmonic below
// HighestHz, read from a pitch-adaptive Hann window's spectrum at the peak nearest each
// multiple of the pitch.
class PreciseHarmonics {
public:
    static constexpr int TransformLength = 1024;
    static constexpr int LongestWindow = 512;
    static constexpr int ShortestWindow = 160;
    static constexpr float HighestHz = 5200.0f;
    static constexpr int MaxHarmonics = 80;

    PreciseHarmonics();
    ~PreciseHarmonics();
    PreciseHarmonics(const PreciseHarmonics&) = delete;
    PreciseHarmonics& operator=(const PreciseHarmonics&) = delete;

    // newest holds LongestWindow samples, oldest first; pitchHz > 0. Returns the count.
    int Analyse(const float* newest, float pitchHz);

    int Count() const { return count; }
    const std::array<float, MaxHarmonics>& Hz() const { return hz; }
    const std::array<float, MaxHarmonics>& Power() const { return power; }

private:
    fftw_plan_s* plan = nullptr;
    double* in = nullptr;   // TransformLength values, allocated as the plan expects
    double* out = nullptr;  // TransformLength + 2 values: re, im pairs
    std::array<float, TransformLength / 2 + 1> bins{};
    std::array<float, LongestWindow + 1> window{};
    int windowLength = 0;
    int count = 0;
    std::array<float, MaxHarmonics> hz{};
    std::array<float, MaxHarmonics> power{};
};
