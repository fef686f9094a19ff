#pragma once

#include <array>

// Pitch in the time domain from the cumulative mean normalised difference of the newest
// Span samples: periods from MinLag to MaxLag samples at 11025 Hz (69 to 650 Hz).
class PrecisePitch {
public:
    static constexpr int MinLag = 17;
    static constexpr int MaxLag = 160;
    // Products summed per lag; with the longest lag the estimate spans 40 ms.
    static constexpr int Window = 281;
    static constexpr int Span = Window + MaxLag;

    struct Estimate {
        float hz = 0;          // 0 when no period was found
        float periodicity = 0; // 1 for a perfectly repeating sound, near 0 for noise
    };

    // x holds the newest Span samples, oldest first.
    Estimate Analyse(const float* x);

private:
    alignas(32) std::array<float, MaxLag + 1> difference{};
    
};
