#include "capture/SampleConverter.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t SliceFrames = ConversionChain::SliceFrames;

size_t BytesPerSample(SampleConverter::Format format)
{
    switch (format) {
    case SampleConverter::Format::UInt8: return 1;
    case SampleConverter::Format::Int16: return 2;
    case SampleConverter::Format::Int32: return 4;
    case SampleConverter::Format::Float: return 4;
    }
    return 0;
}

float SampleAt(const char* p, SampleConverter::Format format)
{
    switch (format) {
    case SampleConverter::Format::UInt8:
        return (static_cast<float>(static_cast<uint8_t>(*p)) - 128.0f) / 128.0f;
    case SampleConverter::Format::Int16: {
        int16_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v) / 32768.0f;
    }
    case SampleConverter::Format::Int32: {
        int32_t v;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    }
    case SampleConverter::Format::Float: {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
    return 0.0f;
}

} // namespace

SampleConverter::SampleConverter() = default;
SampleConverter::~SampleConverter() = default;

bool SampleConverter::Setup(int sampleRate, int channelCount, Format sampleFormat)
{
    ready = false;
    if (sampleRate <= 0 || channelCount <= 0 || channelCount > 64)
        return false;
    channels = channelCount;
    format = sampleFormat;
    bytesPerFrame = BytesPerSample(format) * static_cast<size_t>(channels);
    if (bytesPerFrame == 0 || !chain.Setup(sampleRate, channels))
        return false;
    carry.clear();
    carry.reserve(bytesPerFrame);
    frames.assign(SliceFrames * static_cast<size_t>(channels), 0.0f);
    ready = true;
    return true;
}

void SampleConverter::Feed(const char* bytes, size_t length, CaptureSink& sink)
{
    if (!ready)
        return;
    if (!carry.empty()) {
        const size_t need = std::min(bytesPerFrame - carry.size(), length);
        carry.insert(carry.end(), bytes, bytes + need); // within the reserved frame
        bytes += need;
        length -= need;
        if (carry.size() < bytesPerFrame)
            return;
        ConvertFrames(carry.data(), 1, sink);
        carry.clear();
    }
    const size_t frames = length / bytesPerFrame;
    ConvertFrames(bytes, frames, sink);
    carry.insert(carry.end(), bytes + frames * bytesPerFrame, bytes + length);
}

void SampleConverter::ConvertFrames(const char* bytes, size_t count, CaptureSink& sink)
{
    const size_t sampleBytes = BytesPerSample(format);
    const size_t samplesPerFrame = static_cast<size_t>(channels);
    auto out = [&sink](const int16_t* samples, size_t n) {
        sink.OnSamples(samples, n);
        return true;
    };
    while (count > 0) {
        const size_t slice = std::min(count, SliceFrames);
        for (size_t i = 0; i < slice * samplesPerFrame; ++i)
            frames[i] = SampleAt(bytes + i * sampleBytes, format);
        if (!chain.Push(frames.data(), slice, out))
            return;
        bytes += slice * bytesPerFrame;
        count -= slice;
    }
}
