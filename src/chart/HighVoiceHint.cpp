#include "chart/HighVoiceHint.h"

void HighVoiceHint::Restart()
{
    inStretch = false;
    high = low = 0;
    lowRun = false;
}

bool HighVoiceHint::SetMethod(AnalysisMethod method)
{
    if (method == AnalysisMethod::Standard)
        return false;
    Restart();
    if (state != State::Shown)
        return false;
    state = State::Spent;
    return true;
}

bool HighVoiceHint::Dismiss()
{
    if (state != State::Shown)
        return false;
    state = State::Spent;
    return true;
}

bool HighVoiceHint::Add(const VoiceResult& result, AnalysisMethod method, int64_t ms)
{
    if (SetMethod(method))
        return true;
    if (method != AnalysisMethod::Standard || state == State::Spent)
        return false;
    if (state == State::Shown) {
        if (ms - shownAt < SeenMs)
            return false;
        state = State::Spent;
        return true;
    }

    if (inStretch && ms - lastVoiced > PauseMs)
        Restart();
    if (result.pitchScore <= ShownPitchScore)
        return false;
    const bool isHigh = result.pitchHz > HighPitchHz;
    if (isHigh) {
        lowRun = false;
    } else if (!lowRun) {
        lowRun = true;
        lowRunStart = ms;
    } else if (ms - lowRunStart >= LowMs) {
        Restart();
        return false;
    }
    if (!inStretch) {
        if (!isHigh)
            return false;
        inStretch = true;
        stretchStart = ms;
    }
    lastVoiced = ms;
    (isHigh ? high : low) += 1;
    // "Most" of the stretch: three high frames to each low one.
    if (ms - stretchStart < VoiceMs || high < 3 * low)
        return false;
    state = State::Shown;
    shownAt = ms;
    return true;
}
