/*
 * Collects formant frames from voice results and decides when the vowel is over; Add applies the
 * end rule around Take, which does the storing.
 */
#include "annotations/VowelCapture.h"

void VowelCapture::Start()
{
    frames.Clear();
    inRun = false;
    silentRun = 0;
    active = true;
}

void VowelCapture::Formants(const VoiceResult& result, const Rect& viewArea, double& f1, double& f2)
{
    // Call only for a result that ShowsMarker accepts, as Take does, because candidates[0] is read
    // unchecked.
    const HzPoint p = result.candidates[0].point;
    f1 = F1IsVertical(viewArea) ? p.y : p.x;
    f2 = F1IsVertical(viewArea) ? p.x : p.y;
}

void VowelCapture::Take(const VoiceResult& result, const Rect& viewArea)
{
    if (!ShowsMarker(result)) {
        inRun = false;
        return;
    }
    double f1 = 0, f2 = 0;
    Formants(result, viewArea, f1, f2);
    // The last argument is true for the first frame after a gap.
    frames.Add(f1, f2, !inRun);
    inRun = true;
}

bool VowelCapture::Add(const VoiceResult& result, const Rect& viewArea)
{
    if (!active)
        return false;
    Take(result, viewArea);
    if (ShowsMarker(result)) {
        silentRun = 0;
        return false;
    }
    // Silence counts only once 5 frames are held, so a pause before the vowel never ends it; the
    // 8th silent result in a row does.
    if (frames.Count() >= MinVoiced && ++silentRun >= EndSilence) {
        active = false;
        return true;
    }
    return false;
}
