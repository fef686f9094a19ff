#include "cli/BatchAnalyser.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Length of the well-formed UTF-8 sequence at `i` (1 to 4), or 0 when the byte there does not
// start one: overlong forms, surrogates and code points past U+10FFFF count as malformed.
std::size_t Utf8Length(const std::string& s, std::size_t i)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    if (b < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = at(i + k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

void AppendHexByte(std::string& out, unsigned char b)
{
    static const char Digits[] = "0123456789abcdef";
    out += "\\x";
    out += Digits[b >> 4];
    out += Digits[b & 0xF];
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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t ChunkFrames = 4096;

std::size_t ReadAt(std::FILE* f, uint64_t offset, unsigned char* buffer, std::size_t count)
{
    if (::fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return 0;
    return std::fread(buffer, 1, count, f);
}

uint64_t FileSize(std::FILE* f)
{
    struct stat st {};
    return ::fstat(::fileno(f), &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size)
                                                             : 0;
}

// libsndfile decodes MPEG audio with libmpg123, which prints its own notes on standard error
// and whose quiet flag libsndfile does not set or let us set. Descriptor 2 points at /dev/null
// for the lifetime of this object; keep it to one library call, and write nothing meanwhile.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (saved < 0)
            return;  // no standard error to protect
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDERR_FILENO) < 0) {
            ::close(saved);
            saved = -1;
        }
        if (null >= 0)
            ::close(null);
    }
    ~QuietStderr()
    {
        if (saved < 0)
            return;
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved = -1;
};

// Whether a file begins as MPEG audio does: a frame header, or an ID3v2 tag followed by one or
// by nothing. libsndfile takes such files for MPEG, and when the decoder finds no frame it
// only says the file "does not exist or is not a regular file".
bool StartsLikeMpeg(const std::string& path)
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return false;
    unsigned char b[10];
    uint64_t frameAt = 0;
    if (ReadAt(f.get(), 0, b, 10) == 10 && std::memcmp(b, "ID3", 3) == 0) {
        uint64_t size = 0;
        for (int i = 6; i < 10; ++i) {
            if (b[i] & 0x80)
                return false;  // tag sizes are stored seven bits a byte
            size = size << 7 | b[i];
        }
        frameAt = 10 + size + ((b[5] & 0x10) ? 10 : 0);  // a footer repeats the header
    }
    const std::size_t got = ReadAt(f.get(), frameAt, b, 2);
    if (got == 0)
        return frameAt > 0;
    // Frame sync, then a version and a layer that are not the reserved values.
    return got == 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 3) & 3) != 1
           && ((b[1] >> 1) & 3) != 0;
}

// A WAV file's data chunk declared longer than what the file holds, in bytes.
struct WavShortfall {
    uint64_t declared = 0;
    uint64_t present = 0;
    uint32_t byteRate = 0;
};

// libsndfile quietly shortens a data chunk that runs past the end of the file, so the chunk's
// own size is read here (RIFF, big-endian RIFX, and RF64 with its 64-bit sizes).
// A 32-bit size of 0 or 0xFFFFFFFF is what writers leave when they stream and cannot go back:
// it declares nothing. A shortfall of less than one sample frame is no loss.
std::optional<WavShortfall> FindWavShortfall(const std::string& path)
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return std::nullopt;
    const uint64_t fileSize = FileSize(f.get());
    unsigned char head[12];
    if (ReadAt(f.get(), 0, head, 12) != 12 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return std::nullopt;
    const bool bigEndian = std::memcmp(head, "RIFX", 4) == 0;
    const bool rf64 = std::memcmp(head, "RF64", 4) == 0;
    if (!bigEndian && !rf64 && std::memcmp(head, "RIFF", 4) != 0)
        return std::nullopt;
    const auto number = [&](const unsigned char* p, int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint64_t>(p[i]) << (8 * (bigEndian ? bytes - 1 - i : i));
        return v;
    };

    uint64_t ds64DataSize = 0;
    uint32_t byteRate = 0;
    uint32_t blockAlign = 0;
    for (uint64_t pos = 12; pos + 8 <= fileSize;) {
        unsigned char chunk[8];
        if (ReadAt(f.get(), pos, chunk, 8) != 8)
            return std::nullopt;
        const uint64_t size = number(chunk + 4, 4);
        const uint64_t body = pos + 8;
        unsigned char b[16];
        if (rf64 && std::memcmp(chunk, "ds64", 4) == 0) {
            if (ReadAt(f.get(), body, b, 16) == 16)
                ds64DataSize = number(b + 8, 8);  // after the 64-bit RIFF size
        } else if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (ReadAt(f.get(), body, b, 16) == 16) {
                byteRate = static_cast<uint32_t>(number(b + 8, 4));
                blockAlign = static_cast<uint32_t>(number(b + 12, 2));
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            uint64_t declared = size;
            if (rf64 && size == 0xFFFFFFFF)
                declared = ds64DataSize;
            else if (size == 0 || size == 0xFFFFFFFF)
                return std::nullopt;
            const uint64_t present = fileSize - body;
            if (declared <= present || declared - present < std::max<uint32_t>(blockAlign, 1))
                return std::nullopt;
            return WavShortfall{declared, present, byteRate};
        }
        pos = body + size + (size & 1);  // chunks are padded to an even length
    }
    return std::nullopt;
}

// Whether an Ogg file breaks off: its last page is cut, or its last whole page does not end
// the stream. A file that is not a plain run of pages (trailing tags, damage) is not judged.
bool OggBreaksOff(const std::string& path)
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return false;
    const uint64_t fileSize = FileSize(f.get());
    unsigned char lastFlags = 0;
    for (uint64_t pos = 0; pos < fileSize;) {
        unsigned char h[27];
        const std::size_t got = ReadAt(f.get(), pos, h, sizeof h);
        if (got == 0 || std::memcmp(h, "OggS", std::min<std::size_t>(got, 4)) != 0)
            return false;
        if (got < sizeof h)
            return true;
        const std::size_t segments = h[26];
        unsigned char lacing[255];
        if (ReadAt(f.get(), pos + sizeof h, lacing, segments) < segments)
            return true;
        uint64_t end = pos + sizeof h + segments;
        for (std::size_t i = 0; i < segments; ++i)
            end += lacing[i];
        if (end > fileSize)
            return true;
        lastFlags = h[5];
        pos = end;
    }
    return fileSize > 0 && !(lastFlags & 0x04);  // 0x04: the stream's last page
}

std::string Seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", s);
    return text;
}

} // namespace

std::string VisibleText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        // C1 controls (U+0080 to U+009F) are read by some terminals as escape sequences.
        const bool c1 =
            length == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\t') {
            out += "\\t";
        } else if (length == 0 || b < 0x20 || b == 0x7F || c1) {
            for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k)
                AppendHexByte(out, static_cast<unsigned char>(text[i + k]));
        } else {
            out.append(text, i, length);
        }
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
            continue;
        }
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            out += escape;
        } else {
            out.append(text, i, length);
        }
        i += length;
    }
    out += '"';
    return out;
}

FrameWriter::FrameWriter(std::FILE* out, OutputFormat format, bool severalFiles)
    : out(out), format(format), severalFiles(severalFiles)
{
}

void FrameWriter::Check(int result)
{
    if (result < 0 && !failed) {
        failed = true;
        errorNumber = errno != 0 ? errno : EIO;
    }
}

void FrameWriter::Begin()
{
    if (!failed && format == OutputFormat::Json)
        Check(std::fputs("[", out));
}

void FrameWriter::BeginFile(const std::string& name)
{
    if (failed)
        return;
    if (format == OutputFormat::Csv) {
        if (severalFiles)
            Check(std::fprintf(out, "# %s\n", VisibleText(name).c_str()));
        Check(std::fputs("time_s,level,pitch_hz,pitch_score,x1,y1,conf1,x2,y2,conf2,x3,y3,conf3\n",
                         out));
    } else {
        Check(std::fprintf(out, "%s{\"file\":%s,\"frames\":[", anyFile ? ",\n" : "\n",
                           JsonString(name).c_str()));
    }
    anyFile = true;
    anyFrame = false;
}

void FrameWriter::Frame(double timeSeconds, const VoiceResult& r)
{
    if (failed)
        return;
    const auto& c = r.candidates;
    if (format == OutputFormat::Csv) {
        Check(std::fprintf(out, "%.4f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n", timeSeconds,
                           r.level, r.pitchHz, r.pitchScore, c[0].point.x, c[0].point.y,
                           c[0].confidence, c[1].point.x, c[1].point.y, c[1].confidence,
                           c[2].point.x, c[2].point.y, c[2].confidence));
        return;
    }
    Check(std::fprintf(out,
                       "%s\n{\"time_s\":%.4f,\"level\":%d,\"pitch_hz\":%d,\"pitch_score\":%d,"
                       "\"candidates\":[",
                       anyFrame ? "," : "", timeSeconds, r.level, r.pitchHz, r.pitchScore));
    for (int i = 0; i < 3; ++i)
        Check(std::fprintf(out, "%s{\"x\":%d,\"y\":%d,\"confidence\":%d}", i ? "," : "",
                           c[i].point.x, c[i].point.y, c[i].confidence));
    Check(std::fputs("]}", out));
    anyFrame = true;
}

void FrameWriter::EndFile()
{
    if (!failed && format == OutputFormat::Json)
        Check(std::fputs(anyFrame ? "\n]}" : "]}", out));
}

void FrameWriter::End()
{
    if (!failed && format == OutputFormat::Json)
        Check(std::fputs(anyFile ? "\n]\n" : "]\n", out));
    Flush();
}

void FrameWriter::Flush()
{
    if (!failed)
        Check(std::fflush(out));
}

RingFeeder::RingFeeder(const AnalyseOptions& options, FrameWriter& writer)
    : options(options), writer(writer), engine(std::make_unique<VoiceEngine>()),
      ring(RingSamples, 0)
{
    engine->SetMethod(options.method);
}

void RingFeeder::Push(const int16_t* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        ring[writePos] = samples[i];
        if (++writePos == RingSamples)
            writePos = 0;
        ++total;
        if (++sinceFrame < options.hop)
            continue;
        sinceFrame = 0;
        // The frame ends with the sample just written; with the buffer size as hop this is
        // the start of the live frame ending with buffer (total / 1212 - 1) mod 12.
        const int start = (writePos + RingSamples - FrameSamples) % RingSamples;
        engine->AnalyseFrameAt(ring.data(), RingSamples, start, options.viewArea);
        writer.Frame(static_cast<double>(total) / SampleRate, engine->Result());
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

FileOutcome AnalyseFile(const std::string& path, const AnalyseOptions& options,
                        FrameWriter& writer, std::string& message)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        message = std::strerror(errno);
        return FileOutcome::Failed;
    }
    if (S_ISDIR(st.st_mode)) {
        message = "is a directory";
        return FileOutcome::Failed;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file;
    {
        QuietStderr quiet;
        file.reset(sf_open(path.c_str(), SFM_READ, &info));
    }
    if (!file) {
        if (sf_error(nullptr) != SF_ERR_SYSTEM && StartsLikeMpeg(path))
            message = "not a readable audio file (it starts like MPEG audio, but no MPEG audio "
                      "frame in it could be decoded)";
        else
            message = std::string("not a readable audio file (") + sf_strerror(nullptr) + ")";
        return FileOutcome::Failed;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        message = "no audio channels or no sample rate";
        return FileOutcome::Failed;
    }

    std::unique_ptr<soxr, SoxrDeleter> resampler;
    if (info.samplerate != SampleRate) {
        soxr_error_t soxrError = nullptr;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        resampler.reset(soxr_create(info.samplerate, SampleRate, 1, &soxrError, &io, &quality,
                                    nullptr));
        if (!resampler || soxrError) {
            message = std::string("cannot resample: ") + (soxrError ? soxrError : "unknown error");
            return FileOutcome::Failed;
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
                message = std::string("resampling failed: ") + e;
                return false;
            }
            used += consumed;
            push(resampled.data(), produced);
            if (data ? used >= count && produced < resampled.size() : produced == 0)
                return true;
        }
    };

    bool ok = true;
    int64_t framesRead = 0;
    while (!writer.Failed()) {
        const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), ChunkFrames);
        if (got <= 0)
            break;
        framesRead += got;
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
    if (writer.Failed())
        return FileOutcome::Complete;  // the caller reports the output, not the file
    if (ok && sf_error(file.get()) != SF_ERR_NO_ERROR) {
        message = std::string("read failed: ") + sf_strerror(file.get());
        ok = false;
    }
    if (ok && resampler)
        ok = resample(nullptr, 0);
    writer.EndFile();
    if (!ok)
        return FileOutcome::Failed;

    const int container = info.format & SF_FORMAT_TYPEMASK;
    if (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64) {
        if (const auto cut = FindWavShortfall(path)) {
            const double missing = static_cast<double>(cut->declared - cut->present);
            const double declared = static_cast<double>(cut->declared);
            char percent[16];
            std::snprintf(percent, sizeof percent, "%.0f %%", 100.0 * missing / declared);
            if (cut->byteRate > 0)
                message = "truncated: " + Seconds(missing / cut->byteRate) + " of its declared "
                          + Seconds(declared / cut->byteRate) + " are missing (" + percent
                          + "); analysed up to the cut";
            else
                message = std::string("truncated: ") + percent
                          + " of its declared audio data is missing; analysed up to the cut";
            return FileOutcome::Truncated;
        }
    } else if (container == SF_FORMAT_OGG && OggBreaksOff(path)) {
        message = "truncated: the stream breaks off after "
                  + Seconds(double(framesRead) / info.samplerate)
                  + " without its end-of-stream page (an Ogg file does not declare its length, "
                    "so how much is missing is unknown); analysed up to the cut";
        return FileOutcome::Truncated;
    }
    return FileOutcome::Complete;
}
