// The engine itself: its tables and transform plan, and the frame driver that runs the
// chosen method. The standard chain's stages are in Spectrum.cpp, Pitch.cpp, Envelope.cpp
// and Formants.cpp.
#include "analysis/VoiceEngine.h"

#include "analysis/Kernels.h"
#include "analysis/TransformPlans.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

} // namespace

VoiceEngine::VoiceEngine()
{
    for (int i = 0; i < TransformLength; ++i)
        halfWindow[i] = 0.54 - 0.46 * std::cos(Pi * (i + 0.5) / 2048.0);
    for (int i = 0; i < TransformLength; ++i)
        fallingWindow[i] = halfWindow[TransformLength - 1 - i] / 32767.0;
    for (int i = 0; i < TransformLength; ++i)
        risingWindow[i] = halfWindow[i] / 32767.0;
    for (int i = 0; i < CombEntries; ++i) {
        const float b = static_cast<float>(i) / 100.0f;
        const float q = b * (1.0f - b);
        const float t = 50.0f * (0.015f - q * q);
        harmonicComb[i] = 7.0f * std::tanh(t);
    }
    plan = SharedRealPlan(TransformLength);
}

VoiceEngine::~VoiceEngine() = default;

const VoiceResult& VoiceEngine::Result() const
{
    return result;
}

int VoiceEngine::FrameStart(int bufferIndex)
{
    // The frame ends with the last sample of buffer bufferIndex.
    return ((bufferIndex + 1) * BufferSamples + RingSamples - FrameSamples) % RingSamples;
}

bool VoiceEngine::AnalyseFrame(const int16_t* ring, int bufferIndex, const Rect& viewArea)
{
    const int b = ((bufferIndex % RingBuffers) + RingBuffers) % RingBuffers;
    return AnalyseFrameAt(ring, RingSamples, FrameStart(b), viewArea);
}

bool VoiceEngine::AnalyseFrameAt(const int16_t* ring, int ringLength, int frameStart,
                                 const Rect& viewArea)
{
    if (method == AnalysisMethod::Precise)
        return AnalysePrecise(ring, ringLength, frameStart, viewArea);
    ComputeSpectrum(ring, ringLength, frameStart);
    if (result.level < 3) {
        ClearVoice();
        return true;
    }
    EstimatePitch();
    ComputeEnvelope();
    EstimateFormants(envelope.data(), viewArea);
    return true;
}

void VoiceEngine::ClearVoice()
{
    result.pitchHz = 0;
    result.pitchScore = 0;
    for (auto& c : result.candidates)
        c.confidence = 0;
}

void VoiceEngine::SetMethod(AnalysisMethod value)
{
    // Each method's record carries over from frame to frame in its own way, so a new method
    // starts from an empty record, as a new engine would.
    if (value != method) {
        precise.Reset();
        result = VoiceResult{};
    }
    method = value;
}

bool VoiceEngine::AnalysePrecise(const int16_t* ring, int ringLength, int frameStart,
                                 const Rect& viewArea)
{
    // The standard chain's gather and level gate, then the precise method on the frame.
    result.level = ringLength < FrameSamples
                       ? 0
                       : static_cast<int32_t>(GatherFrame(ring, ringLength, frameStart) * 100.0);
    if (result.level < 3) {
        ClearVoice();
        precise.Reset();
        return true;
    }
    precise.Analyse(frame.data(), viewArea, result);
    return true;
}
