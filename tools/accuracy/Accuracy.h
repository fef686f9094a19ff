#pragma once

#include "VowelSynth.h"

#include "analysis/VoiceResult.h"
#include "core/AnalysisMethod.h"
#include "core/Frame.h"
#include "core/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Measures the voice engine against synthesised vowels whose formants and pitch are known.

// One way of running the engine: a method and the view area it is given.
struct EngineSetup {
    std::string name;
    AnalysisMethod method = AnalysisMethod::Standard;
    Rect viewArea = DefaultViewArea;
};

// F1 200-1100 Hz and F2 600-3300 Hz, F1 on the vertical axis as in the default view area.
inline constexpr Rect WideViewArea{3300, 200, 600, 1100};

// precise (default view area), standard (default view area), standard-wide (WideViewArea).
std::vector<EngineSetup> DefaultSetups();

inline constexpr int GlideHop = 110;      // 10 ms
inline constexpr int PitchWindow = 441;   // 40 ms: the newest part of the frame pitch is read from
inline constexpr double FormantTolerance = 0.10;
inline constexpr double PitchTolerance = 0.01;

struct TestVowel {
    int band = 0; // nominal F0 of the band in Hz
    std::string name; // glides only
    VowelSpec spec;
};

inline constexpr int F0Bands[] = {100, 150, 200, 250, 300};

// Steady vowels: per F0 band, F0 within 4 % of the band, F1 250-1000 Hz, F2 700-3000 Hz and at
// least F1 + 400. The full set is a seeded random sample of perBand vowels per band; the
// quick set is a fixed list of 15 vowels per band spread over the vowel space.
std::vector<TestVowel> SteadyVowels(int perBand, uint32_t seed);
std::vector<TestVowel> QuickVowels();
// /ai/, /au/, /ia/, /ui/ at F0 120 and 220 Hz: 0.35 s steady, a 0.5 s glide, 0.35 s steady.
std::vector<TestVowel> Glides();

// One analysed frame; F1 and F2 are read from the best candidate in the view area's orientation.
struct FrameRecord {
    int setup = 0;      // index into the setups evaluated
    int vowel = 0;      // index into the vowels evaluated
    int frameEnd = 0;   // one past the frame's last sample
    double f1True = 0, f2True = 0, pitchTrue = 0;
    int32_t f1 = 0, f2 = 0, confidence = 0, pitchHz = 0;

    bool HasMarker() const { return confidence >= MarkerConfidence; }
    bool Hit() const;       // a marker with F1 and F2 both within FormantTolerance
    bool PitchHit() const;  // within PitchTolerance, plus 0.5 Hz for the integer rounding
    bool Swapped() const;   // F1 nearer the true F2 than the true F1, or F2 nearer the true F1
};

struct EvaluationOptions {
    int hop = BufferSamples;      // samples between frame ends, from the first full frame on
    int pitchWindow = PitchWindow;
};

// Synthesises each vowel once and analyses it with a fresh engine per setup. Frames are in
// vowel order, then setup, then time. Throws std::invalid_argument for a bad vowel or option.
std::vector<FrameRecord> Evaluate(const std::vector<TestVowel>& vowels,
                                  const std::vector<EngineSetup>& setups,
                                  const EvaluationOptions& options);

struct BandFigures {
    std::string setup;
    int band = 0; // 0 for all bands together
    int frames = 0;
    double hitShare = 0;
    double markerShare = 0;
    // Absolute errors in Hz over the frames with a marker; 0 when there are none.
    double f1Median = 0, f1P90 = 0, f2Median = 0, f2P90 = 0;
    double pitchShare = 0;
    double pitchMedianErrorPercent = 0; // a frame without a pitch counts as 100 %
};

// Per band and setup, bands in F0Bands order, each setup's "all" figures after its bands.
std::vector<BandFigures> SummariseBands(const std::vector<FrameRecord>& frames,
                                        const std::vector<TestVowel>& vowels,
                                        const std::vector<EngineSetup>& setups);

// The steady grid (quick or perBand vowels a band) through DefaultSetups, summarised.
std::vector<BandFigures> SteadyFigures(bool quick, const EvaluationOptions& options = {},
                                       int perBand = 150, uint32_t seed = 1);

struct GlideFigures {
    std::string setup;
    std::string glide;
    double f0Hz = 0;
    int frames = 0;
    double hitShare = 0;
    double markerShare = 0;
    int swaps = 0;
    // Largest change between consecutive frames that both have a marker, in Hz.
    int largestF1Jump = 0, largestF2Jump = 0;
};

std::vector<GlideFigures> SummariseGlides(const std::vector<FrameRecord>& frames,
                                          const std::vector<TestVowel>& vowels,
                                          const std::vector<EngineSetup>& setups);

std::string FormatBandTable(const std::vector<BandFigures>& figures);
std::string FormatGlideTable(const std::vector<GlideFigures>& figures);
// One line per frame: set,setup,band,f0,frame_end,f1_true,f2_true,f1,f2,confidence,pitch_true,pitch
std::string CsvHeader();
std::string CsvLine(const FrameRecord& frame, const std::vector<TestVowel>& vowels,
                    const std::vector<EngineSetup>& setups);
