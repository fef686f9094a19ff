#pragma once

#include "analysis/VoiceResult.h"
#include "core/Frame.h"
#include "core/Geometry.h"

#include <cstdint>
#include <memory>

// The precise method: pitch in the time domain, formants from an all-pole model fitted to the
// harmonics of the newest few tens of milliseconds, tracked over the last few analyses.
// Everything is allocated at construction; Analyse allocates nothing.
class PreciseAnalyzer {
public:
    PreciseAnalyzer();
    ~PreciseAnalyzer();
    PreciseAnalyzer(const PreciseAnalyzer&) = delete;
    PreciseAnalyzer& operator=(const PreciseAnalyzer&) = delete;

    // frame holds FrameSamples samples at SampleRate, oldest first. Sets pitch, pitch score
    // and candidates of out (level is the caller's); viewArea only decides which chart axis
    // carries F1.
    void Analyse(const int16_t* frame, const Rect& viewArea, VoiceResult& out);
    // Forgets the tracks, e.g. when the source of the sound changes.
    void Reset();

private:
    struct State;
    std::unique_ptr<State> state;
};
