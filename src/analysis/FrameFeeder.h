#pragma once

#include "analysis/VoiceEngine.h"
#include "analysis/VoiceResult.h"
#include "core/AnalysisMethod.h"
#include "core/Frame.h"
#include "core/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The one road from samples to frames: samples go into a zero-filled ring laid out as live
// capture lays out its own, a frame of the FrameSamples newest is analysed every `hop`
// samples, and each result goes to the frame handler. With the capture buffer size as hop,
// frame k is exactly the live frame ending with ring buffer k mod RingBuffers, so the batch
// analyzer, a recording's stretch and the microphone give the same frames for the same
// samples. One thread at a time, as the engine.
class FrameFeeder {
public:
    // The result of a frame and the count of samples fed when it ended.
    using FrameHandler = std::function<void(const VoiceResult& result, int64_t samplesFed)>;

    explicit FrameFeeder(AnalysisMethod method = AnalysisMethod::Standard, const Rect& viewArea = DefaultViewArea,
                         int hop = BufferSamples);

    void SetFrameHandler(FrameHandler handler) { frameHandler = std::move(handler); }
    // Changing the method forgets the precise method's tracks, so only a change counts.
    void SetMethod(AnalysisMethod method);
    AnalysisMethod Method() const { return engine->Method(); }
    void SetViewArea(const Rect& area) { viewArea = area; }

    // Copies the samples into the ring, analysing a frame every hop.
    void Push(const int16_t* samples, std::size_t count);

    // Live capture writes its ring itself (RingSamples, in RingBuffers buffers): analyses the
    // frame ending with the last sample of buffer bufferIndex of that ring, as Push would
    // have on reaching the same sample, and tells the handler.
    void FrameEndingWith(const int16_t* liveRing, int bufferIndex);

    // The latest frame's result (it carries over from frame to frame).
    const VoiceResult& Result() const { return engine->Result(); }
    int64_t SamplesFed() const { return total; }

private:
    void Analyse(const int16_t* frameRing, int frameStart);

    std::unique_ptr<VoiceEngine> engine;
    Rect viewArea;
    int hop;
    FrameHandler frameHandler;
    std::vector<int16_t> ring;
    int writePos = 0;
    int sinceFrame = 0;
    int64_t total = 0;
};

// The results of the frames of a stretch of converted samples (mono, SampleRate per second),
// fed from the start at the live hop: a frame belongs to the stretch when the time at its
// end lies from startSeconds to endSeconds. A frame's analysis follows the one before, so
// the frames before the stretch are analysed too; a last, partial buffer makes no frame.
// Any thread.
std::vector<VoiceResult> StretchResults(const std::vector<int16_t>& samples, double startSeconds, double endSeconds,
                                        const Rect& viewArea, AnalysisMethod method);
