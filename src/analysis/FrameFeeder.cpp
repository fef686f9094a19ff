#include "analysis/FrameFeeder.h"

#include <algorithm>

FrameFeeder::FrameFeeder(AnalysisMethod method, const Rect& area, int hopSamples)
    : engine(std::make_unique<VoiceEngine>()), viewArea(area), hop(std::max(1, hopSamples)), ring(RingSamples, 0)
{
    engine->SetMethod(method);
}

void FrameFeeder::SetMethod(AnalysisMethod method)
{
    if (engine->Method() != method)
        engine->SetMethod(method);
}

void FrameFeeder::Push(const int16_t* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        ring[writePos] = samples[i];
        if (++writePos == RingSamples)
            writePos = 0;
        ++total;
        if (++sinceFrame < hop)
            continue;
        sinceFrame = 0;
        // The frame ends with the sample just written; with the buffer size as hop this is
        // the live frame ending with buffer (total / BufferSamples - 1) mod RingBuffers.
        Analyse(ring.data(), (writePos + RingSamples - FrameSamples) % RingSamples);
    }
}

void FrameFeeder::FrameEndingWith(const int16_t* liveRing, int bufferIndex)
{
    const int b = ((bufferIndex % RingBuffers) + RingBuffers) % RingBuffers;
    total += BufferSamples;
    Analyse(liveRing, ((b + 1) * BufferSamples + RingSamples - FrameSamples) % RingSamples);
}

void FrameFeeder::Analyse(const int16_t* frameRing, int frameStart)
{
    engine->AnalyseFrameAt(frameRing, RingSamples, frameStart, viewArea);
    if (frameHandler)
        frameHandler(engine->Result(), total);
}

std::vector<VoiceResult> StretchResults(const std::vector<int16_t>& samples, double startSeconds, double endSeconds,
                                        const Rect& viewArea, AnalysisMethod method)
{
    std::vector<VoiceResult> results;
    FrameFeeder feeder(method, viewArea);
    bool past = false;
    feeder.SetFrameHandler([&](const VoiceResult& r, int64_t fed) {
        const double seconds = static_cast<double>(fed) / SampleRate;
        if (seconds > endSeconds)
            past = true;
        else if (seconds >= startSeconds)
            results.push_back(r);
    });
    // A buffer at a time, so that the frames past the stretch are not analysed.
    for (std::size_t at = 0; at < samples.size() && !past; at += BufferSamples)
        feeder.Push(samples.data() + at, std::min<std::size_t>(BufferSamples, samples.size() - at));
    return results;
}
