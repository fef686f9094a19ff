#pragma once

#include "analysis/VoiceResult.h"
#include "core/VowelTargets.h"

// Gathers the frames of one steady vowel into a target: every result with a marker adds its
// (F1, F2), read through the view area's orientation, and one without ends a voiced run; the
// target is of the runs' steady part (CapturedFrames). The vowel has ended once EndSilence
// results in a row come without a marker after at least MinVoiced with one.
// User-interface thread only.
class VowelCapture {
public:
    static constexpr int MinVoiced = 5;
    static constexpr int EndSilence = 8;
    static constexpr int MinFrames = CapturedFrames::MinFrames;

    void Start();
    void Stop() { active = false; }
    bool Active() const { return active; }

    // One result while active; true when it ended the vowel (the capture is then stopped).
    bool Add(const VoiceResult& result, const Rect& viewArea);
    // One result of a stretch of a recording, whether active or not and without the end rule.
    void Take(const VoiceResult& result, const Rect& viewArea);

    // Frames captured, steady or not.
    int Count() const { return frames.Count(); }
    bool Enough() const { return Count() >= MinFrames; }
    VowelTarget Result(std::string label, VowelTarget::Kind kind) const { return frames.Result(std::move(label), kind); }

    // The formants of a result's marker (ShowsMarker).
    static void Formants(const VoiceResult& result, const Rect& viewArea, double& f1, double& f2);

private:
    CapturedFrames frames;
    bool active = false;
    bool inRun = false;
    int silentRun = 0;
};
