#pragma once

#include "analysis/VoiceResult.h"

#include <cstdint>
#include <functional>
#include <vector>

// Stands in for the capture thread: fills the ring buffer by buffer from a signal given per
// absolute sample index and tells which ring position was just filled.
class ScopeFeed {
public:
    using Signal = std::function<int16_t(int64_t sample)>;

    explicit ScopeFeed(Signal signal) : ring(RingSamples, 0), signal(std::move(signal)) {}

    // Fills the next buffer and returns its ring position.
    int FillNext()
    {
        const int position = static_cast<int>(buffers % RingBuffers);
        for (int i = 0; i < BufferSamples; ++i)
            ring[static_cast<size_t>(position * BufferSamples + i)] = signal(buffers * BufferSamples + i);
        ++buffers;
        return position;
    }

    const int16_t* Ring() const { return ring.data(); }

private:
    std::vector<int16_t> ring;
    Signal signal;
    int64_t buffers = 0;
};
