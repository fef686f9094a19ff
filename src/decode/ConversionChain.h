#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct soxr;

// One sample of the analysis: clamped, rounded, full scale at 32768.
int16_t ToSample16(float x);

// The one way from any sound to the analysis's samples, for the microphone and for files
// alike: the mean of the channels, resampled to 11025 per second, rounded to 16 bits. The
// resampler is high quality and minimum phase: the analysis reads magnitudes only, and the
// live marker is about 9 ms earlier than with a linear-phase filter. Its output does not
// depend on how the input is cut into pieces. Setup allocates; Push and Flush never do.
class ConversionChain {
public:
    ConversionChain();
    ~ConversionChain();
    ConversionChain(const ConversionChain&) = delete;
    ConversionChain& operator=(const ConversionChain&) = delete;

    // False with *error (the resampler's own words) when the rate or channels are unusable.
    bool Setup(int rate, int channels, std::string* error = nullptr);

    // `frames` interleaved frames at full scale 1.0; the samples go to
    // out(const int16_t*, std::size_t), which returns false to stop. False when the resampler
    // failed (Error() says why) or out stopped.
    template <class Out>
    bool Push(const float* interleaved, std::size_t frames, Out&& out)
    {
        while (frames > 0) {
            const std::size_t slice = std::min(frames, SliceFrames);
            Mix(interleaved, slice);
            if (!Drain(mono.data(), slice, out))
                return false;
            interleaved += slice * static_cast<std::size_t>(channels);
            frames -= slice;
        }
        return true;
    }
    // The resampler's tail, at the end of a file.
    template <class Out>
    bool Flush(Out&& out)
    {
        return !resampler || Drain(nullptr, 0, out);
    }
    const std::string& Error() const { return error; }

    static constexpr std::size_t SliceFrames = 1024;

private:
    void Mix(const float* interleaved, std::size_t frames);
    // Resamples from *in (null flushes), leaving `produced` samples in `output`; false on failure.
    bool Resample(const float* in, std::size_t count, std::size_t& used, std::size_t& produced);

    template <class Out>
    bool Drain(const float* in, std::size_t count, Out& out)
    {
        if (!resampler)
        {
            Round(in, count);
            return count == 0 || out(output.data(), count);
        }
        std::size_t done = 0;
        for (;;) {
            std::size_t used = 0;
            std::size_t produced = 0;
            if (!Resample(in ? in + done : nullptr, count - done, used, produced))
                return false;
            done += used;
            if (produced > 0 && !out(output.data(), produced))
                return false;
            // Input used up and the output not full: nothing more is waiting.
            if (in ? done >= count && produced < output.size() : produced == 0)
                return true;
        }
    }
    void Round(const float* in, std::size_t count);

    soxr* resampler = nullptr;
    int channels = 1;
    std::vector<float> mono;
    std::vector<float> resampled;
    std::vector<int16_t> output;
    std::string error;
};
