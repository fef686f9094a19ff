#include "cli/BatchAnalyser.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

void WriteJsonString(std::FILE* out, const std::string& s)
{
    std::fputc('"', out);
    for (unsigned char c : s) {
        if (c == '"' || c == '\\')
            std::fprintf(out, "\\%c", c);
        else if (c < 0x20)
            std::fprintf(out, "\\u%04x", c);
        else
            std::fputc(c, out);
    }
    std::fputc('"', out);
}

bool ParseInt(const std::string& text, long min, long max, long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < min || v > max)
        return false;
    value = v;
    return true;
}

struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
struct SoxrDeleter {
    void operator()(soxr* s) const { soxr_delete(s); }
};

constexpr std::size_t ChunkFrames = 4096;

} // namespace

FrameWriter::FrameWriter(std::FILE* out, OutputFormat format, bool severalFiles)
    : out_(out), format_(format), severalFiles_(severalFiles)
{
}

void FrameWriter::Begin()
{
    if (format_ == OutputFormat::Json)
        std::fputs("[", out_);
}

void FrameWriter::BeginFile(const std::string& name)
{
    if (format_ == OutputFormat::Csv) {
        if (severalFiles_)
            std::fprintf(out_, "# %s\n", name.c_str());
        std::fputs("time_s,level,pitch_hz,pitch_score,x1,y1,conf1,x2,y2,conf2,x3,y3,conf3\n",
                   out_);
    } else {
        std::fputs(anyFile_ ? ",\n{\"file\":" : "\n{\"file\":", out_);
        WriteJsonString(out_, name);
        std::fputs(",\"frames\":[", out_);
    }
    anyFile_ = true;
    anyFrame_ = false;
}

void FrameWriter::Frame(double timeSeconds, const VoiceResult& r)
{
    const auto& c = r.candidates;
    if (format_ == OutputFormat::Csv) {
        std::fprintf(out_, "%.4f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", timeSeconds, r.level,
                     r.pitchHz, r.pitchScore, c[0].point.x, c[0].point.y, c[0].confidence,
                     c[1].point.x, c[1].point.y, c[1].confidence, c[2].point.x, c[2].point.y,
                     c[2].confidence);
        return;
    }
    std::fprintf(out_,
                 "%s\n{\"time_s\":%.4f,\"level\":%d,\"pitch_hz\":%d,\"pitch_score\":%d,"
                 "\"candidates\":[",
                 anyFrame_ ? "," : "", timeSeconds, r.level, r.pitchHz, r.pitchScore);
    for (int i = 0; i < 3; ++i)
        std::fprintf(out_, "%s{\"x\":%d,\"y\":%d,\"confidence\":%d}", i ? "," : "",
                     c[i].point.x, c[i].point.y, c[i].confidence);
    std::fputs("]}", out_);
    anyFrame_ = true;
}

void FrameWriter::EndFile()
{
    if (format_ == OutputFormat::Json)
        std::fputs(anyFrame_ ? "\n]}" : "]}", out_);
}

void FrameWriter::End()
{
    if (format_ == OutputFormat::Json)
        std::fputs(anyFile_ ? "\n]\n" : "]\n", out_);
    std::fflush(out_);
}

RingFeeder::RingFeeder(const AnalyseOptions& options, FrameWriter& writer)
    : options_(options), writer_(writer), engine_(std::make_unique<VoiceEngine>()),
      ring_(RingSamples, 0)
{
}

void RingFeeder::Push(const int16_t* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        ring_[writePos_] = samples[i];
        if (++writePos_ == RingSamples)
            writePos_ = 0;
        ++total_;
        if (++sinceFrame_ < options_.hop)
            continue;
        sinceFrame_ = 0;
        // The frame ends with the sample just written; with the buffer size as hop this is
        // the start of the live frame ending with buffer (total / 1212 - 1) mod 12.
        const int start = (writePos_ + RingSamples - FrameSamples) % RingSamples;
        engine_->AnalyseFrameAt(ring_.data(), RingSamples, start, options_.viewArea);
        writer_.Frame(static_cast<double>(total_) / SampleRate, engine_->Result());
    }
}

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

bool ParseViewArea(const std::string& text, Rect& area)
{
    long v[4];
    std::size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', from);
        if ((i < 3) != (comma != std::string::npos))
            return false;
        const std::string part = text.substr(from, i < 3 ? comma - from : std::string::npos);
        if (!ParseInt(part, 0, 9999, v[i]))
            return false;
        from = comma + 1;
    }
    if (std::labs(v[2] - v[0]) < 10 || std::labs(v[3] - v[1]) < 10)
        return false;
    area = Rect{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
                static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3])};
    return true;
}

bool ParseHop(const std::string& text, int& hop)
{
    long v = 0;
    if (!ParseInt(text, 1, 10L * FrameSamples, v))
        return false;
    hop = static_cast<int>(v);
    return true;
}

bool AnalyseFile(const std::string& path, const AnalyseOptions& options, FrameWriter& writer,
                 std::string& error)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a directory";
        return false;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        error = std::string("not a readable audio file (") + sf_strerror(nullptr) + ")";
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        error = "no audio channels or no sample rate";
        return false;
    }

    std::unique_ptr<soxr, SoxrDeleter> resampler;
    if (info.samplerate != SampleRate) {
        soxr_error_t soxrError = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        resampler.reset(soxr_create(info.samplerate, SampleRate, 1, &soxrError, &io, &quality,
                                    nullptr));
        if (!resampler || soxrError) {
            error = std::string("cannot resample: ") + (soxrError ? soxrError : "unknown error");
            return false;
        }
    }

    const std::size_t channels = static_cast<std::size_t>(info.channels);
    std::vector<float> interleaved(ChunkFrames * channels);
    std::vector<float> mono(ChunkFrames);
    std::vector<float> resampled(ChunkFrames);
    std::vector<int16_t> samples(ChunkFrames);

    writer.BeginFile(path);
    RingFeeder feeder(options, writer);
    auto push = [&](const float* data, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = ToSample16(data[i]);
        feeder.Push(samples.data(), count);
    };
    auto resample = [&](const float* data, std::size_t count) {
        // A null input flushes the resampler's tail at the end of the file.
        std::size_t used = 0;
        for (;;) {
            std::size_t consumed = 0;
            std::size_t produced = 0;
            const float* in = data ? data + used : nullptr;
            soxr_error_t e = soxr_process(resampler.get(), in, data ? count - used : 0,
                                          &consumed, resampled.data(), resampled.size(),
                                          &produced);
            if (e) {
                error = std::string("resampling failed: ") + e;
                return false;
            }
            used += consumed;
            push(resampled.data(), produced);
            if (data ? used >= count && produced < resampled.size() : produced == 0)
                return true;
        }
    };

    bool ok = true;
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), ChunkFrames);
        if (got <= 0)
            break;
        const std::size_t n = static_cast<std::size_t>(got);
        for (std::size_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (std::size_t c = 0; c < channels; ++c)
                sum += interleaved[i * channels + c];
            mono[i] = channels == 1 ? sum : sum / static_cast<float>(channels);
        }
        if (resampler) {
            if (!(ok = resample(mono.data(), n)))
                break;
        } else {
            push(mono.data(), n);
        }
    }
    if (ok && sf_error(file.get()) != SF_ERR_NO_ERROR) {
        error = std::string("read failed: ") + sf_strerror(file.get());
        ok = false;
    }
    if (ok && resampler)
        ok = resample(nullptr, 0);
    writer.EndFile();
    return ok;
}
