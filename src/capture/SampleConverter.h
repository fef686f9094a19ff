#pragma once

#include "capture/CaptureSource.h"
#include "decode/ConversionChain.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Turns a device's own sample stream into the ring's format through the ConversionChain that
// files are read through too, and hands the result to a CaptureSink. All working memory is
// allocated by Setup, so Feed never allocates.
class SampleConverter {
public:
    enum class Format { UInt8, Int16, Int32, Float };

    SampleConverter();
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    // False when the format is unusable or the resampler cannot be made.
    bool Setup(int sampleRate, int channels, Format format);
    // Bytes as the device delivers them; frames split across calls are carried over.
    void Feed(const char* bytes, size_t length, CaptureSink& sink);

private:
    void ConvertFrames(const char* frames, size_t count, CaptureSink& sink);

    ConversionChain chain;
    bool ready = false;
    int channels = 1;
    Format format = Format::Int16;
    size_t bytesPerFrame = 2;
    std::vector<char> carry; // at most one partial frame
    std::vector<float> frames; // a slice of frames as floats, interleaved
};
