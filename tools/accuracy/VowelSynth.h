#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// A source-filter vowel synthesiser for measuring the analysis against a known truth.
//
// Source: one Rosenberg glottal pulse per period (open quotient 0.6 unless set, opening twice
// as long as the closing), averaged over each sample and differentiated for lip radiation; the
// period varies by a seeded random jitter and a slow sine drift. Aspiration noise, gated by
// the glottal opening, goes through the same tract 37 dB (RMS) below the voice.
// Tract: five two-pole resonators in cascade, unity gain at DC, bandwidths growing mildly
// with frequency (see FormantBandwidth). Everything runs at 4 x SampleRate and is decimated
// with a windowed-sinc low-pass; what the pulse's closure still aliases into the band stays
// some 70 dB below the strongest harmonic, well under the aspiration noise.
// The result is scaled to a peak of -6 dBFS.

struct VowelSpec {
    double f0Hz = 120;
    double driftFraction = 0.02;   // amplitude of the slow sine drift of F0, as a fraction
    double driftPeriodSeconds = 1; // period of that sine; its phase is drawn from the seed
    double jitterFraction = 0.005; // standard deviation of the period-to-period change
    // Share of the period during which the glottis is open; voices range from about 0.4
    // (pressed) to 0.8 (breathy).
    double openQuotient = 0.6;
    // F1 and F2 move linearly from Start to End between moveStartSeconds and moveEndSeconds
    // (the whole sound when moveEndSeconds is unset) and hold still outside that span.
    double f1Start = 500;
    double f2Start = 1500;
    double f1End = 500;
    double f2End = 1500;
    double moveStartSeconds = 0;
    std::optional<double> moveEndSeconds;
    // Unset higher formants follow F2 and the speaker scale (DefaultHigherFormants).
    std::optional<double> f3;
    std::optional<double> f4;
    std::optional<double> f5;
    // 1 for a low adult voice; larger shortens the tract. Unset: derived from f0Hz.
    std::optional<double> speakerScale;
    double seconds = 1.0;
    uint32_t seed = 1;

    // A vowel that holds its formants still.
    static VowelSpec Steady(double f0Hz, double f1, double f2, uint32_t seed);
};

// Per-sample truth at SampleRate, aligned with samples.
struct SynthesisedVowel {
    std::vector<int16_t> samples;
    std::vector<float> f0; // instantaneous F0 (1 / the current period)
    std::vector<float> f1;
    std::vector<float> f2;
};

// Throws std::invalid_argument with a readable message for an impossible vowel (non-positive
// or non-finite F0, formants or duration, a duration over a minute, negative jitter or drift).
SynthesisedVowel Synthesise(const VowelSpec& spec);

// Mean instantaneous F0 over the `length` samples before endSample (one past the last sample
// included), clipped to the sound; 0 when that span is empty.
double MeanF0(const SynthesisedVowel& vowel, int endSample, int length);

// The speaker scale used when VowelSpec::speakerScale is unset: 1 up to 120 Hz, rising
// linearly to 1.2 at 270 Hz and above.
double DefaultSpeakerScale(double f0Hz);

struct HigherFormants {
    double f3, f4, f5;
};
// F3 at least 2500 * scale and F2 + 300 * scale, F4 = F3 + 800 * scale, F5 = F4 + 700 * scale.
HigherFormants DefaultHigherFormants(double f2, double scale);

// Bandwidth in Hz of formant `index` (1 to 5) at frequency hz: B1 55 + 0.035 F (64-90 Hz over
// 250-1000), B2 75 + 0.015 F (86-120 over 700-3000), B3 100 + 0.03 F, B4 150 + 0.03 F,
// B5 250 + 0.025 F.
double FormantBandwidth(int index, double hz);
