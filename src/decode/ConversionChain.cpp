#include "decode/ConversionChain.h"

#include "core/Frame.h"

#include <soxr.h>

#include <cmath>

int16_t ToSample16(float x)
{
    if (!(x == x))
        return 0;
    const float v = x * 32768.0f;
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(std::lround(v));
}

ConversionChain::ConversionChain() = default;

ConversionChain::~ConversionChain()
{
    if (resampler)
        soxr_delete(resampler);
}

bool ConversionChain::Setup(int rate, int channelCount, std::string* why)
{
    if (resampler) {
        soxr_delete(resampler);
        resampler = nullptr;
    }
    error.clear();
    if (rate <= 0 || channelCount <= 0 || channelCount > 64) {
        error = "no usable rate or channels";
        if (why)
            *why = error;
        return false;
    }
    channels = channelCount;
    mono.assign(SliceFrames, 0.0f);
    if (rate != SampleRate) {
        soxr_error_t e = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ | SOXR_MINIMUM_PHASE, 0);
        resampler = soxr_create(rate, SampleRate, 1, &e, &io, &quality, nullptr);
        if (e || !resampler) {
            if (resampler)
                soxr_delete(resampler);
            resampler = nullptr;
            error = e ? e : "unknown error";
            if (why)
                *why = error;
            return false;
        }
    }
    // Room for a slice's output in one pass from rates down to 8000 per second (lower ones take
    // several) and for the filter's tail.
    const std::size_t room = SliceFrames * SampleRate / std::min(rate, 8000) + 4096;
    resampled.assign(room, 0.0f);
    output.assign(room, 0);
    return true;
}

void ConversionChain::Mix(const float* interleaved, std::size_t frames)
{
    if (channels == 1) {
        std::copy(interleaved, interleaved + frames, mono.begin());
        return;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += interleaved[f * channels + c];
        mono[f] = sum / static_cast<float>(channels);
    }
}

bool ConversionChain::Resample(const float* in, std::size_t count, std::size_t& used, std::size_t& produced)
{
    if (soxr_error_t e = soxr_process(resampler, in, in ? count : 0, &used, resampled.data(),
                                      resampled.size(), &produced)) {
        error = e;
        return false;
    }
    for (std::size_t i = 0; i < produced; ++i)
        output[i] = ToSample16(resampled[i]);
    return true;
}

void ConversionChain::Round(const float* in, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        output[i] = ToSample16(in[i]);
}
