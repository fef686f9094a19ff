#include "analysis/PreciseAnalyser.h"

struct PreciseAnalyser::State {};

PreciseAnalyser::PreciseAnalyser() : state(std::make_unique<State>()) {}
PreciseAnalyser::~PreciseAnalyser() = default;

void PreciseAnalyser::Analyse(const int16_t*, const Rect&, VoiceResult& out)
{
    out.pitchHz = 0;
    out.pitchScore = 0;
    for (auto& c : out.candidates)
        c.confidence = 0;
}

void PreciseAnalyser::Reset() {}
