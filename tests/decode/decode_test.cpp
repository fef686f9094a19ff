// Reading sound files as live capture records them, and keeping their own frames for
// playback.
#include "core/Frame.h"
#include "decode/SoundDecoder.h"
#include "support/FifoWatch.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sg-decode-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // Writes interleaved frames; false on failure.
    bool Write(const std::string& path, int format, int rate, int channels, const std::vector<int16_t>& frames)
    {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!f)
            return false;
        const sf_count_t n = static_cast<sf_count_t>(frames.size() / static_cast<size_t>(channels));
        const bool ok = sf_writef_short(f, frames.data(), n) == n;
        return sf_close(f) == 0 && ok;
    }

    // A sine of `hz` on channel 0 and its negative on channel 1 (if any), half scale.
    static std::vector<int16_t> Sine(int rate, int channels, double seconds, double hz)
    {
        std::vector<int16_t> frames;
        const int n = static_cast<int>(rate * seconds);
        for (int i = 0; i < n; ++i) {
            const auto v = static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * hz * i / rate)));
            for (int c = 0; c < channels; ++c)
                frames.push_back(c == 1 ? static_cast<int16_t>(-v) : v);
        }
        return frames;
    }

    std::string dir;
};

// Any rate and channel count becomes mono at the capture rate, and the file's own frames
// are kept as they were for playback.
TEST_F(DecodeTest, FilesBecomeCaptureSamplesAndKeepTheirFrames)
{
    const struct {
        const char* name;
        int format;
        int rate;
        int channels;
        bool lossless;
    } cases[] = {
        {"mono11k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1, true},
        {"stereo44k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, true},
        {"three48k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 3, true},
        {"mono8k.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 8000, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> frames = Sine(c.rate, c.channels, 1.5, 440.0);
        ASSERT_TRUE(Write(Path(c.name), c.format, c.rate, c.channels, frames));
        DecodedSound sound;
        std::string message;
        ASSERT_TRUE(DecodeWholeFile(Path(c.name), sound, message)) << message;
        EXPECT_EQ(sound.rate, c.rate);
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.FrameCount(), static_cast<int64_t>(frames.size()) / c.channels);
        EXPECT_NEAR(static_cast<double>(sound.samples.size()), 1.5 * SampleRate, 2.0);
        EXPECT_NEAR(sound.Seconds(), 1.5, 0.001);
        if (c.lossless) {
            EXPECT_EQ(sound.frames, frames);
        }
        // The second channel cancels the first: the mix is the sine alone only in mono,
        // and a third channel brings back a third of it.
        double peak = 0;
        for (size_t i = SampleRate / 4; i < sound.samples.size() - SampleRate / 4; ++i)
            peak = std::max(peak, std::abs(static_cast<double>(sound.samples[i])));
        const double expected = c.channels == 1 ? 16384 : c.channels == 2 ? 0 : 16384.0 / 3;
        EXPECT_NEAR(peak, expected, c.lossless ? 60 : 1500);
        EXPECT_EQ(sound.FrameAt(0), 0);
        EXPECT_EQ(sound.FrameAt(SampleRate), c.rate);
        EXPECT_EQ(sound.FrameAt(100 * SampleRate), sound.FrameCount());
    }
}

// Every kind of file the programs' help names is read, under its usual name. A kind added to
// the list needs a row here, which writes a file of it.
TEST_F(DecodeTest, EveryNamedKindIsRead)
{
    const struct {
        const char* kind;
        int format;
        int rate;
    } written[] = {
        {"WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
        {"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050},
        {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 16000},
        {"Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
        {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
    };
    ASSERT_EQ(std::size(written), SoundFileKinds.size());
    for (const SoundFileKind& kind : SoundFileKinds) {
        SCOPED_TRACE(kind.name);
        const auto row = std::find_if(std::begin(written), std::end(written),
                                      [&](const auto& w) { return std::string(w.kind) == kind.name; });
        ASSERT_NE(row, std::end(written)) << "no file is written for this kind";
        const std::string patterns = kind.patterns;
        ASSERT_EQ(patterns.rfind("*.", 0), 0u) << patterns;
        const std::string name = "sound" + patterns.substr(1, patterns.find(' ') - 1);
        ASSERT_TRUE(Write(Path(name), row->format, row->rate, 1, Sine(row->rate, 1, 1.0, 440.0)))
            << "this libsndfile cannot write " << name;
        DecodedSound sound;
        std::string message;
        ASSERT_TRUE(DecodeWholeFile(Path(name), sound, message)) << message;
        // Lossy coders add a little at the ends.
        EXPECT_NEAR(sound.Seconds(), 1.0, 0.1);
    }
    EXPECT_EQ(SoundFileKindNames(), "WAV, FLAC, Ogg Vorbis, Opus or MP3");
}

// Every file that cannot be read says why, and holds nothing afterwards. A FIFO is never
// opened: that would wait for a writer.
TEST_F(DecodeTest, WhatCannotBeReadSaysWhy)
{
    ASSERT_TRUE(Write(Path("cut-to-nothing.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1, Sine(11025, 1, 1.0, 200)));
    ASSERT_EQ(::truncate(Path("cut-to-nothing.wav").c_str(), 100), 0);
    ASSERT_TRUE(Write(Path("short.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1, Sine(11025, 1, 0.05, 200)));
    ASSERT_EQ(::mkfifo(Path("pipe.wav").c_str(), 0600), 0);
    const FifoWatch watch(QString::fromStdString(Path("pipe.wav")));
    if (FILE* f = std::fopen(Path("text.wav").c_str(), "w")) {
        std::fputs("no sound here\n", f);
        std::fclose(f);
    }
    std::filesystem::create_directory(Path("dir.wav"));

    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"none.wav", "No such file or directory"},
        {"dir.wav", "is a directory"},
        {"text.wav", "not a readable audio file"},
        {"pipe.wav", "it is not a regular file"},
        {"cut-to-nothing.wav", "truncated: 0.9"},
        {"short.wav", "no sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedSound sound;
        sound.samples.assign(10, 1);
        std::string message;
        EXPECT_FALSE(DecodeWholeFile(Path(c.name), sound, message));
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // A part of a sentence that ends with its own full stop.
        EXPECT_TRUE(!message.empty() && message.back() != '.' && message.find(".)") == std::string::npos) << message;
        EXPECT_TRUE(sound.samples.empty() && sound.frames.empty());
    }
    EXPECT_FALSE(watch.Opened());
}

// A file that breaks off is kept up to the cut and says how much of its declared length is
// missing.
TEST_F(DecodeTest, AFileThatBreaksOffIsKeptUpToTheCut)
{
    const std::vector<int16_t> mono = Sine(11025, 1, 1.0, 200);
    ASSERT_TRUE(Write(Path("cut.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1, mono));
    ASSERT_EQ(::truncate(Path("cut.wav").c_str(), 44 + 2 * 4000), 0);
    const std::vector<int16_t> stereo = Sine(22050, 2, 1.0, 200);
    ASSERT_TRUE(Write(Path("cut-stereo.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, stereo));
    ASSERT_EQ(::truncate(Path("cut-stereo.wav").c_str(), 44 + 4 * 11025 + 1), 0); // within a frame
    ASSERT_TRUE(Write(Path("whole.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1, mono));

    const struct {
        const char* name;
        bool cut;
        double missing; // seconds
        int64_t frames; // the file's own frames kept
    } cases[] = {
        {"cut.wav", true, (11025 - 4000) / 11025.0, 4000},
        {"cut-stereo.wav", true, 0.5, 11025},
        {"whole.wav", false, 0, 11025},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedSound sound;
        std::string message;
        ASSERT_TRUE(DecodeWholeFile(Path(c.name), sound, message)) << message;
        EXPECT_EQ(sound.cut, c.cut);
        EXPECT_NEAR(sound.missingSeconds, c.missing, 1e-3);
        EXPECT_EQ(sound.FrameCount(), c.frames);
        EXPECT_GE(sound.samples.size(), static_cast<size_t>(BufferSamples));
    }
    // What is there is the file's start, sample for sample.
    DecodedSound sound;
    std::string message;
    ASSERT_TRUE(DecodeWholeFile(Path("cut.wav"), sound, message));
    EXPECT_TRUE(std::equal(sound.frames.begin(), sound.frames.end(), mono.begin()));
}

// The reader stops at once when its consumer fails, and reports as complete.
TEST_F(DecodeTest, AConsumerThatFailsStopsTheReading)
{
    ASSERT_TRUE(Write(Path("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025, 1, Sine(11025, 1, 5.0, 200)));
    SoundDecoder decoder;
    std::string message;
    ASSERT_TRUE(decoder.Open(Path("long.wav"), message)) << message;
    size_t delivered = 0;
    EXPECT_EQ(decoder.Decode([&](const int16_t*, size_t n) { delivered += n; return false; }, message),
              DecodeOutcome::Complete);
    EXPECT_GT(delivered, 0u);
    EXPECT_LT(decoder.FramesRead(), 5 * 11025);
}

} // namespace
