#include "decode/SoundDecoder.h"

#include "core/Frame.h"
#include "core/RegularFile.h"
#include "core/TranslatableText.h"
#include "decode/ConversionChain.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

constexpr std::size_t ChunkFrames = 4096;

std::size_t ReadAt(int fd, uint64_t offset, unsigned char* buffer, std::size_t count)
{
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, buffer + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

uint64_t FileSize(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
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
bool StartsLikeMpeg(int fd)
{
    unsigned char b[10];
    uint64_t frameAt = 0;
    if (ReadAt(fd, 0, b, 10) == 10 && std::memcmp(b, "ID3", 3) == 0) {
        uint64_t size = 0;
        for (int i = 6; i < 10; ++i) {
            if (b[i] & 0x80)
                return false;  // tag sizes are stored seven bits a byte
            size = size << 7 | b[i];
        }
        frameAt = 10 + size + ((b[5] & 0x10) ? 10 : 0);  // a footer repeats the header
    }
    const std::size_t got = ReadAt(fd, frameAt, b, 2);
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
std::optional<WavShortfall> FindWavShortfall(int fd)
{
    const uint64_t fileSize = FileSize(fd);
    unsigned char head[12];
    if (ReadAt(fd, 0, head, 12) != 12 || std::memcmp(head + 8, "WAVE", 4) != 0)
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
        if (ReadAt(fd, pos, chunk, 8) != 8)
            return std::nullopt;
        const uint64_t size = number(chunk + 4, 4);
        const uint64_t body = pos + 8;
        unsigned char b[16];
        if (rf64 && std::memcmp(chunk, "ds64", 4) == 0) {
            if (ReadAt(fd, body, b, 16) == 16)
                ds64DataSize = number(b + 8, 8);  // after the 64-bit RIFF size
        } else if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (ReadAt(fd, body, b, 16) == 16) {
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
bool OggBreaksOff(int fd)
{
    const uint64_t fileSize = FileSize(fd);
    unsigned char lastFlags = 0;
    for (uint64_t pos = 0; pos < fileSize;) {
        unsigned char h[27];
        const std::size_t got = ReadAt(fd, pos, h, sizeof h);
        if (got == 0 || std::memcmp(h, "OggS", std::min<std::size_t>(got, 4)) != 0)
            return false;
        if (got < sizeof h)
            return true;
        const std::size_t segments = h[26];
        unsigned char lacing[255];
        if (ReadAt(fd, pos + sizeof h, lacing, segments) < segments)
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

} // namespace

const std::array<const char*, 7> DecodeReasonForms{
    SG_TR_NOOP("Reasons", "not a readable audio file (%1)"),
    SG_TR_NOOP("Reasons", "cannot resample: %1"),
    SG_TR_NOOP("Reasons", "resampling failed: %1"),
    SG_TR_NOOP("Reasons", "read failed: %1"),
    SG_TR_NOOP("Reasons", "truncated: %1 of its declared %2 are missing (%3)"),
    SG_TR_NOOP("Reasons", "truncated: %1 of its declared audio data is missing"),
    SG_TR_NOOP("Reasons", "truncated: the stream breaks off after %1 without its end-of-stream page (an Ogg "
                          "file does not declare its length, so how much is missing is unknown)"),
};

namespace {

const char* const NotReadableForm = DecodeReasonForms[0];
const char* const CannotResampleForm = DecodeReasonForms[1];
const char* const ResamplingFailedForm = DecodeReasonForms[2];
const char* const ReadFailedForm = DecodeReasonForms[3];
const char* const TruncatedTimeForm = DecodeReasonForms[4];
const char* const TruncatedShareForm = DecodeReasonForms[5];
const char* const TruncatedStreamForm = DecodeReasonForms[6];

// A library's own text as a part of one of the reasons: without the full stop it may end
// with, since the sentence it goes into ends with its own.
std::string LibraryText(const char* text)
{
    std::string part = text ? text : "";
    while (!part.empty() && (part.back() == '.' || part.back() == ' '))
        part.pop_back();
    return part;
}

std::string Seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", s);
    return text;
}

} // namespace

const std::array<SoundFileKind, 5> SoundFileKinds{{
    {"WAV", "*.wav"},
    {"FLAC", "*.flac"},
    {"Ogg Vorbis", "*.ogg *.oga"},
    {"Opus", "*.opus"},
    {"MP3", "*.mp3"},
}};

std::string SoundFileKindNames()
{
    std::string names;
    for (std::size_t i = 0; i < SoundFileKinds.size(); ++i) {
        if (i > 0)
            names += i + 1 == SoundFileKinds.size() ? " or " : ", ";
        names += SoundFileKinds[i].name;
    }
    return names;
}

struct SoundDecoder::Handles {
    struct Descriptor {
        int fd = -1;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };
    Descriptor descriptor; // before `file`, which reads through it and goes first
    std::unique_ptr<SNDFILE, SndFileCloser> file;
    ConversionChain chain;
};

SoundDecoder::SoundDecoder() : handles(std::make_unique<Handles>()) {}
SoundDecoder::~SoundDecoder() = default;

bool SoundDecoder::Open(const std::string& filePath, std::string& message)
{
    handles = std::make_unique<Handles>();
    // Everything is read through this one descriptor, which is never that of a FIFO or a
    // device: opening those could wait for a writer, and reading them for ever.
    int status = 0;
    const int fd = OpenRegularFile(filePath.c_str(), &status);
    if (fd < 0) {
        struct stat st {};
        if (status != NotARegularFile)
            message = std::strerror(status);
        else if (::stat(filePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            message = SG_TR_NOOP("Reasons", "is a directory");
        else
            message = SG_TR_NOOP("Reasons", "it is not a regular file");
        return false;
    }
    handles->descriptor.fd = fd;
    // The library closes a descriptor it fails to open even when told not to: it gets its
    // own copy, and this one stays for the checks below.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        message = std::strerror(errno);
        return false;
    }
    SF_INFO info{};
    {
        QuietStderr quiet;
        handles->file.reset(sf_open_fd(copy, SFM_READ, &info, SF_TRUE));
    }
    if (!handles->file) {
        if (sf_error(nullptr) != SF_ERR_SYSTEM && StartsLikeMpeg(fd))
            message = SG_TR_NOOP("Reasons", "not a readable audio file (it starts like MPEG audio, but no MPEG "
                                            "audio frame in it could be decoded)");
        else
            message = FillText(NotReadableForm, {LibraryText(sf_strerror(nullptr))});
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        message = SG_TR_NOOP("Reasons", "no audio channels or no sample rate");
        handles->file.reset();
        return false;
    }
    format = {info.samplerate, info.channels, static_cast<int64_t>(info.frames), info.format & SF_FORMAT_TYPEMASK};

    std::string why;
    if (!handles->chain.Setup(info.samplerate, info.channels, &why)) {
        message = FillText(CannotResampleForm, {LibraryText(why.c_str())});
        handles->file.reset();
        return false;
    }
    framesRead = 0;
    missingSeconds = 0.0;
    return true;
}

DecodeOutcome SoundDecoder::Decode(const SampleSink& sink, std::string& message, const FrameSink& frameSink)
{
    if (!handles->file) {
        message = SG_TR_NOOP("Reasons", "not open");
        return DecodeOutcome::Failed;
    }
    SNDFILE* file = handles->file.get();
    ConversionChain& chain = handles->chain;
    std::vector<float> interleaved(ChunkFrames * static_cast<std::size_t>(format.channels));

    bool go = true;
    auto out = [&](const int16_t* samples, std::size_t count) { return go = sink(samples, count); };
    // False once the resampler failed (the sink stopping sets go instead).
    bool ok = true;
    while (go) {
        const sf_count_t got = sf_readf_float(file, interleaved.data(), ChunkFrames);
        if (got <= 0)
            break;
        framesRead += got;
        const std::size_t n = static_cast<std::size_t>(got);
        if (frameSink)
            frameSink(interleaved.data(), n);
        if (!(ok = chain.Push(interleaved.data(), n, out) || !go))
            break;
    }
    if (!go)
        return DecodeOutcome::Complete;
    if (ok && sf_error(file) != SF_ERR_NO_ERROR) {
        message = FillText(ReadFailedForm, {LibraryText(sf_strerror(file))});
        return DecodeOutcome::Failed;
    }
    ok = ok && (chain.Flush(out) || !go);
    if (!go)
        return DecodeOutcome::Complete;
    if (!ok) {
        message = FillText(ResamplingFailedForm, {LibraryText(chain.Error().c_str())});
        return DecodeOutcome::Failed;
    }

    const int container = format.container;
    if (container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64) {
        if (const auto cut = FindWavShortfall(handles->descriptor.fd)) {
            const double missing = static_cast<double>(cut->declared - cut->present);
            const double declared = static_cast<double>(cut->declared);
            char percent[16];
            std::snprintf(percent, sizeof percent, "%.0f %%", 100.0 * missing / declared);
            missingSeconds = cut->byteRate > 0 ? missing / cut->byteRate : -1.0;
            if (cut->byteRate > 0)
                message = FillText(TruncatedTimeForm,
                                   {Seconds(missing / cut->byteRate), Seconds(declared / cut->byteRate), percent});
            else
                message = FillText(TruncatedShareForm, {percent});
            return DecodeOutcome::Truncated;
        }
    } else if (container == SF_FORMAT_OGG && OggBreaksOff(handles->descriptor.fd)) {
        missingSeconds = -1.0;
        message = FillText(TruncatedStreamForm, {Seconds(double(framesRead) / format.rate)});
        return DecodeOutcome::Truncated;
    }
    return DecodeOutcome::Complete;
}

double DecodedSound::Seconds() const
{
    return static_cast<double>(samples.size()) / SampleRate;
}

int64_t DecodedSound::FrameAt(int64_t sample) const
{
    const int64_t frame = static_cast<int64_t>(std::llround(static_cast<double>(sample) * rate / SampleRate));
    return std::clamp<int64_t>(frame, 0, FrameCount());
}

bool DecodeWholeFile(const std::string& path, DecodedSound& sound, std::string& message)
{
    // Far past any spoken recording, and short of where the system would run out of memory
    // rather than refuse it: what is held stays below this.
    constexpr std::size_t MaxHeldValues = std::size_t{1} << 29; // 1 GiB of 16-bit values
    constexpr const char* TooLong = SG_TR_NOOP("Reasons", "too long to be held in memory (more than 1 GiB of sound)");

    sound = {};
    SoundDecoder decoder;
    if (!decoder.Open(path, message))
        return false;
    sound.rate = decoder.Format().rate;
    sound.channels = decoder.Format().channels;
    const auto channels = static_cast<std::size_t>(sound.channels);
    // The declared length is only a hint (it may be missing, or far beyond a broken file's
    // end), so it sizes the buffers only when they could be held.
    const int64_t declared = decoder.Format().frames;
    if (declared > 0 && static_cast<uint64_t>(declared) <= MaxHeldValues) {
        const auto frames = static_cast<std::size_t>(declared);
        const std::size_t samples = frames / static_cast<std::size_t>(sound.rate) * SampleRate + SampleRate;
        if (frames * channels + samples <= MaxHeldValues) {
            sound.frames.reserve(frames * channels);
            sound.samples.reserve(samples);
        }
    }
    bool tooLong = false;
    const auto keepSamples = [&](const int16_t* s, std::size_t n) {
        if (sound.samples.size() + sound.frames.size() + n > MaxHeldValues) {
            tooLong = true;
            return false;
        }
        sound.samples.insert(sound.samples.end(), s, s + n);
        return true;
    };
    const auto keepFrames = [&](const float* f, std::size_t n) {
        for (std::size_t i = 0; i < n * channels; ++i)
            sound.frames.push_back(ToSample16(f[i]));
    };
    DecodeOutcome outcome = DecodeOutcome::Failed;
    try {
        outcome = decoder.Decode(keepSamples, message, keepFrames);
    } catch (const std::bad_alloc&) {
        message = TooLong;
    }
    if (tooLong) {
        message = TooLong;
        outcome = DecodeOutcome::Failed;
    }
    if (outcome == DecodeOutcome::Failed) {
        sound = {};
        return false;
    }
    if (sound.samples.size() < static_cast<std::size_t>(BufferSamples)) {
        sound = {};
        // Of a file that breaks off, the cut says more.
        if (outcome != DecodeOutcome::Truncated)
            message = SG_TR_NOOP("Reasons", "it holds no sound (or less than a tenth of a second)");
        return false;
    }
    // A file that breaks off is still worth seeing up to the cut; the caller says what is missing.
    if (outcome == DecodeOutcome::Truncated) {
        sound.cut = true;
        sound.missingSeconds = decoder.MissingSeconds();
        message.clear();
    }
    return true;
}
