#include "capture/RecordingStretch.h"

#include "analysis/VoiceEngine.h"
#include "core/Frame.h"

#include <algorithm>

std::vector<VoiceResult> StretchResults(const std::vector<int16_t>& samples, double startSeconds, double endSeconds,
                                        const Rect& viewArea, AnalysisMethod method)
{
    std::vector<VoiceResult> results;
    VoiceEngine engine;
    engine.SetMethod(method);
    std::vector<int16_t> ring(RingSamples, 0);
    int writePos = 0;
    const auto count = static_cast<int64_t>(samples.size());
    for (int64_t total = 0; total < count;) {
        const int64_t frameEnd = std::min(count, total + BufferSamples);
        for (; total < frameEnd; ++total) {
            ring[writePos] = samples[total];
            if (++writePos == RingSamples)
                writePos = 0;
        }
        if (total % BufferSamples != 0)
            break;   // a last, partial buffer makes no frame
        const double seconds = static_cast<double>(total) / SampleRate;
        if (seconds > endSeconds)
            break;
        const int start = (writePos + RingSamples - FrameSamples) % RingSamples;
        engine.AnalyseFrameAt(ring.data(), RingSamples, start, viewArea);
        if (seconds >= startSeconds)
            results.push_back(engine.Result());
    }
    return results;
}
