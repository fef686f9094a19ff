#include "capture/SampleConverter.h"

#include "analysis/VoiceResult.h"

#include <soxr.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t SliceFrames = 1024;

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

SampleConverter::~SampleConverter()
{
    if (resampler)
        soxr_delete(resampler);
}

bool SampleConverter::Setup(int sampleRate, int channelCount, Format sampleFormat)
{
    if (resampler) {
        soxr_delete(resampler);
        resampler = nullptr;
    }
    if (sampleRate <= 0 || channelCount <= 0 || channelCount > 64)
        return false;
    channels = channelCount;
    format = sampleFormat;
    bytesPerFrame = BytesPerSample(format) * static_cast<size_t>(channels);
    if (bytesPerFrame == 0)
        return false;

    soxr_error_t error = nullptr;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER; // the analysis wants the signal, not added noise
    // Minimum phase keeps the converter's delay small; the analysis reads magnitudes only.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ | SOXR_MINIMUM_PHASE, 0);
    resampler = soxr_create(sampleRate, SampleRate, 1, &error, &io, &quality, nullptr);
    if (error || !resampler) {
        resampler = nullptr;
        return false;
    }
    carry.clear();
    carry.reserve(bytesPerFrame);
    mono.assign(SliceFrames, 0.0f);
    const double ratio = static_cast<double>(SampleRate) / sampleRate;
    output.assign(static_cast<size_t>(SliceFrames * ratio) + 4096, 0);
    return true;
}

void SampleConverter::Feed(const char* bytes, size_t length, CaptureSink& sink)
{
    if (!resampler)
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

void SampleConverter::ConvertFrames(const char* frames, size_t count, CaptureSink& sink)
{
    const size_t sampleBytes = BytesPerSample(format);
    while (count > 0) {
        const size_t slice = std::min(count, SliceFrames);
        for (size_t f = 0; f < slice; ++f) {
            const char* frame = frames + f * bytesPerFrame;
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += SampleAt(frame + static_cast<size_t>(c) * sampleBytes, format);
            mono[f] = sum / static_cast<float>(channels);
        }
        const float* in = mono.data();
        size_t left = slice;
        while (left > 0) {
            size_t used = 0;
            size_t produced = 0;
            if (soxr_process(resampler, in, left, &used, output.data(), output.size(), &produced))
                return;
            if (produced > 0)
                sink.OnSamples(output.data(), produced);
            in += used;
            left -= used;
            if (used == 0 && produced == 0)
                break;
        }
        frames += slice * bytesPerFrame;
        count -= slice;
    }
}
