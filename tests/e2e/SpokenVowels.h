#pragma once

// A synthetic speaker for the microphone: steady vowels made as a pulse train at a speaking
// pitch through three formant resonances, said one at a time into a pipe source.

#include "analysis/VoiceResult.h"
#include "core/Geometry.h"
#include "support/PrivatePulse.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct VowelFormants {
    std::string name;
    double f1, f2, f3;
};

// One second of the vowel at SampleRate, mono; it loops seamlessly for whole-hertz pitches.
std::vector<int16_t> VowelLoop(const VowelFormants& vowel, double pitchHz = 120.0, double peak = 0.5);

// What the program's own analysis makes of a steady loop (the result after several frames,
// as the live chain carries its record over from frame to frame).
VoiceResult AnalyseLoop(const std::vector<int16_t>& loop, const Rect& viewArea);

// Says one of its vowels, or nothing, into a PipeFeeder; the choice may change at any time.
class Speaker {
public:
    explicit Speaker(const std::vector<VowelFormants>& vowels);
    // Index into the vowels, or -1 for silence.
    void Say(int index) { state->current.store(index); }
    const std::vector<int16_t>& Loop(int index) const { return state->loops.at(static_cast<size_t>(index)); }
    PipeFeeder::Generator Generator() const;

private:
    struct State {
        std::vector<std::vector<int16_t>> loops;
        std::atomic<int> current{-1};
        size_t position = 0;
    };
    std::shared_ptr<State> state;
};
