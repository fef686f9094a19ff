#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

// Writes mono `samples` as a 16-bit WAV file at `rate` with `channels` equal channels; false
// on failure.
inline bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels = 1)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<int16_t> frames;
    for (int16_t s : samples)
        frames.insert(frames.end(), static_cast<size_t>(channels), s);
    const sf_count_t n = static_cast<sf_count_t>(samples.size());
    const bool ok = sf_writef_short(file, frames.data(), n) == n;
    return sf_close(file) == 0 && ok;
}
