#pragma once

#include "analysis/VoiceResult.h"
#include "core/AnalysisMethod.h"

#include <cstdint>

// When the chart suggests the precise method: the standard method reads a high voice's open
// vowels as closer ones, and nothing on the chart says so. While the standard method is in
// use, a stretch of voice (frames with a trusted pitch) lasting VoiceMs from its first frame
// above HighPitchHz, three in four of its frames above it, shows the hint. Pauses up to
// PauseMs belong to the stretch; a longer pause, or LowMs of low voice in a row, starts it
// over, as another speaker may have taken over.
//
// The hint is shown once in a run: it goes for good once it has been up for SeenMs, once it
// is dismissed, or once the method is no longer the standard one (the user took it up). Pure
// logic on results and a steady clock in milliseconds; user-interface thread only.
class HighVoiceHint {
public:
    static constexpr int32_t HighPitchHz = 165;   // above most men's speaking voices
    static constexpr int64_t VoiceMs = 3000;
    static constexpr int64_t PauseMs = 1500;
    static constexpr int64_t LowMs = 500;
    static constexpr int64_t SeenMs = 20000;

    // One analysed frame at `ms`, analysed by `method`. True when Shown() changed.
    bool Add(const VoiceResult& result, AnalysisMethod method, int64_t ms);
    // The method changed between frames. True when Shown() changed.
    bool SetMethod(AnalysisMethod method);
    // The user has had the hint shown (they opened the settings): it goes and does not come
    // back. True when Shown() changed.
    bool Dismiss();

    bool Shown() const { return state == State::Shown; }
    bool Spent() const { return state == State::Spent; }

private:
    enum class State { Watching, Shown, Spent };

    void Restart();

    State state = State::Watching;
    bool inStretch = false;
    int64_t stretchStart = 0;
    int64_t lastVoiced = 0;
    int high = 0;
    int low = 0;
    bool lowRun = false;
    int64_t lowRunStart = 0;
    int64_t shownAt = 0;
};
