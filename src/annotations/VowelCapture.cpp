#include "annotations/VowelCapture.h"

void VowelCapture::Start()
{
    spread.Clear();
    silentRun = 0;
    active = true;
}

void VowelCapture::Formants(const VoiceResult& result, const Rect& viewArea, double& f1, double& f2)
{
    const HzPoint p = result.candidates[0].point;
    f1 = F1IsVertical(viewArea) ? p.y : p.x;
    f2 = F1IsVertical(viewArea) ? p.x : p.y;
}

bool VowelCapture::Add(const VoiceResult& result, const Rect& viewArea)
{
    if (!active)
        return false;
    if (HasMarker(result)) {
        double f1 = 0, f2 = 0;
        Formants(result, viewArea, f1, f2);
        spread.Add(f1, f2);
        silentRun = 0;
        return false;
    }
    if (spread.Count() >= MinVoiced && ++silentRun >= EndSilence) {
        active = false;
        return true;
    }
    return false;
}
