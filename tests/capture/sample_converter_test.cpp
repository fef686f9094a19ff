// Conversion of a device's own format into the ring's: 11025 Hz mono 16-bit.
#include "capture/SampleConverter.h"
#include "decode/SoundDecoder.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

struct Collect final : CaptureSink {
    std::vector<int16_t> samples;
    void OnSamples(const int16_t* s, size_t n) override { samples.insert(samples.end(), s, s + n); }
    void OnSourceReady() override {}
    void OnSourceError(int) override {}
};

// Interleaved frames of a sine at hz on the first channel and `other` times it on the rest.
std::vector<char> Sine(SampleConverter::Format format, int rate, int channels, double hz,
                       double amplitude, double other, size_t frames)
{
    const size_t bytes = format == SampleConverter::Format::Int16 ? 2
                         : format == SampleConverter::Format::UInt8 ? 1 : 4;
    std::vector<char> out(frames * channels * bytes);
    char* p = out.data();
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const double v = amplitude * (c == 0 ? 1.0 : other) * std::sin(2 * M_PI * hz * f / rate);
            switch (format) {
            case SampleConverter::Format::Int16: {
                const int16_t s = static_cast<int16_t>(std::lround(v * 32767));
                std::memcpy(p, &s, 2);
                break;
            }
            case SampleConverter::Format::Int32: {
                const int32_t s = static_cast<int32_t>(std::lround(v * 2147483647.0));
                std::memcpy(p, &s, 4);
                break;
            }
            case SampleConverter::Format::Float: {
                const float s = static_cast<float>(v);
                std::memcpy(p, &s, 4);
                break;
            }
            case SampleConverter::Format::UInt8:
                *p = static_cast<char>(static_cast<uint8_t>(std::lround(128 + v * 127)));
                break;
            }
            p += bytes;
        }
    }
    return out;
}

// Zero crossings per second of the settled middle part give the frequency back.
double Frequency(const std::vector<int16_t>& s)
{
    const size_t from = s.size() / 4, to = s.size() * 3 / 4;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 / ((to - from) / 11025.0);
}

int Peak(const std::vector<int16_t>& s)
{
    int peak = 0;
    for (size_t i = s.size() / 4; i < s.size() * 3 / 4; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
}

// Each format at a typical rate and channel count, fed in uneven pieces that split frames:
// one second comes out as (at most) one second at 11025 Hz, the tone keeps its pitch, and
// the channels are averaged (the second channel carries half the first's amplitude).
TEST(SampleConverter, MixesToMonoAndResamplesEveryFormat)
{
    struct Case {
        const char* name;
        SampleConverter::Format format;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"48 kHz stereo float", SampleConverter::Format::Float, 48000, 2},
        {"44.1 kHz stereo 16-bit", SampleConverter::Format::Int16, 44100, 2},
        {"96 kHz mono 32-bit", SampleConverter::Format::Int32, 96000, 1},
        {"8 kHz stereo 8-bit", SampleConverter::Format::UInt8, 8000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleConverter converter;
        ASSERT_TRUE(converter.Setup(c.rate, c.channels, c.format));
        const double other = c.channels == 2 ? 0.5 : 1.0;
        const std::vector<char> input = Sine(c.format, c.rate, c.channels, 440.0, 0.8, other, c.rate);
        Collect sink;
        size_t at = 0;
        for (size_t piece = 1; at < input.size(); piece = piece * 3 % 1001 + 1) {
            const size_t n = std::min(piece, input.size() - at);
            converter.Feed(input.data() + at, n, sink);
            at += n;
        }
        // The resampler holds back up to about 0.1 s, never more than it was given.
        EXPECT_LE(sink.samples.size(), 11025u + 2);
        EXPECT_GE(sink.samples.size(), 11025u - 1200);
        EXPECT_NEAR(Frequency(sink.samples), 440.0, 3.0);
        const double expectedPeak = 0.8 * (1.0 + other) / 2.0 * 32767.0;
        EXPECT_NEAR(Peak(sink.samples), expectedPeak, expectedPeak * 0.03);
    }
}

TEST(SampleConverter, RefusesUnusableFormats)
{
    SampleConverter converter;
    EXPECT_FALSE(converter.Setup(0, 2, SampleConverter::Format::Float));
    EXPECT_FALSE(converter.Setup(48000, 0, SampleConverter::Format::Float));
    Collect sink;
    const char bytes[8] = {};
    converter.Feed(bytes, sizeof bytes, sink); // a converter that is not set up stays silent
    EXPECT_TRUE(sink.samples.empty());
}

// A microphone and a file that deliver the same samples at the same rate give the analysis
// the same samples, bit for bit, however the stream is cut into buffers: both go through one
// conversion. The file's end also brings the resampler's tail, which a stream never has.
TEST(SampleConverter, TheMicrophoneGetsWhatAFileOfTheSameSoundGets)
{
    struct Case {
        int rate;
        int channels;
    };
    const Case cases[] = {{48000, 2}, {44100, 1}, {11025, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::vector<char> input = Sine(SampleConverter::Format::Int16, c.rate, c.channels, 230.0, 0.6,
                                             0.3, static_cast<size_t>(c.rate));
        char name[] = "/tmp/sg-chain-XXXXXX.wav";
        const int fd = ::mkstemps(name, 4);
        ASSERT_GE(fd, 0);
        ::close(fd);
        SF_INFO info{};
        info.samplerate = c.rate;
        info.channels = c.channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(name, SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        sf_write_short(file, reinterpret_cast<const short*>(input.data()),
                       static_cast<sf_count_t>(input.size() / 2));
        sf_close(file);
        DecodedSound decoded;
        std::string message;
        ASSERT_TRUE(DecodeWholeFile(name, decoded, message)) << message;
        std::remove(name);

        SampleConverter converter;
        ASSERT_TRUE(converter.Setup(c.rate, c.channels, SampleConverter::Format::Int16));
        Collect live;
        size_t at = 0;
        for (size_t piece = 7; at < input.size(); piece = piece * 5 % 1999 + 1) {
            const size_t n = std::min(piece, input.size() - at);
            converter.Feed(input.data() + at, n, live);
            at += n;
        }
        ASSERT_GT(live.samples.size(), 10000u);
        ASSERT_GE(decoded.samples.size(), live.samples.size());
        const std::vector<int16_t> head(decoded.samples.begin(),
                                        decoded.samples.begin() + static_cast<long>(live.samples.size()));
        EXPECT_EQ(head, live.samples);
    }
}

} // namespace
