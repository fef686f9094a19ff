#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Sound files turned into what live capture records, through the same ConversionChain: the
// batch analyzer and the live program's recordings read files through this one path, so
// they and the microphone analyse the same samples. No Qt.

// The kinds of sound file read here, by the names the programs' help gives them, with their
// usual file name endings. A decode test reads a file of each, so that what the help names
// is what the decoder reads.
struct SoundFileKind {
    const char* name;      // "Ogg Vorbis"
    const char* patterns;  // "*.ogg *.oga"
};
extern const std::array<SoundFileKind, 5> SoundFileKinds;

// Their names in running text: "WAV, FLAC, Ogg Vorbis, Opus or MP3".
std::string SoundFileKindNames();

enum class DecodeOutcome {
    Complete,
    Truncated, // decoded up to where the file breaks off; the message says how much is missing
    Failed,    // the message says why
};

// The file's own format, as its header declares it.
struct SoundFormat {
    int rate = 0;
    int channels = 0;
    int64_t frames = 0; // may be short of, or beyond, what can be decoded
    int container = 0;  // the library's container type (SF_FORMAT_TYPEMASK)
};

// One file, read once from its start. Messages are short reasons without the file's name,
// e.g. "No such file or directory" or "not a readable audio file (...)".
class SoundDecoder {
public:
    // Converted samples in chunks of any length. Returning false stops the reading (the
    // caller's output failed): Decode then returns Complete at once.
    using SampleSink = std::function<bool(const int16_t* samples, std::size_t count)>;
    // The file's frames as read, interleaved in its own rate and channels, full scale 1.0.
    using FrameSink = std::function<void(const float* interleaved, std::size_t frames)>;

    SoundDecoder();
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    // Opens the file and sets up the conversion; false with *message on failure.
    bool Open(const std::string& path, std::string& message);
    const SoundFormat& Format() const { return format; }
    // Reads to the end (or to where it breaks off), handing the converted samples to
    // `samples` and, when given, the original frames to `frames`. Truncated and Failed come
    // with *message; after Failed, what was handed over stays valid.
    DecodeOutcome Decode(const SampleSink& samples, std::string& message, const FrameSink& frames = {});
    // Original frames decoded so far.
    int64_t FramesRead() const { return framesRead; }
    // After Truncated: how much is missing, in seconds; negative when the file does not tell.
    double MissingSeconds() const { return missingSeconds; }

private:
    struct Handles;
    SoundFormat format;
    std::unique_ptr<Handles> handles;
    int64_t framesRead = 0;
    double missingSeconds = 0.0;
};

// A whole recording in memory: what the live program plays and analyses.
struct DecodedSound {
    std::vector<int16_t> samples; // converted: mono, 11025 per second
    std::vector<int16_t> frames;  // original: interleaved, `rate` and `channels`
    int rate = 0;
    int channels = 0;
    // The file breaks off before its declared end and holds what came before the cut;
    // missingSeconds is how much is missing, negative when the file does not tell.
    bool cut = false;
    double missingSeconds = 0.0;

    int64_t FrameCount() const { return channels > 0 ? static_cast<int64_t>(frames.size()) / channels : 0; }
    double Seconds() const;
    // The original frame that plays at converted sample `sample`.
    int64_t FrameAt(int64_t sample) const;
};

// Decodes a whole file, or fails with a reason. A file that breaks off is decoded up to the
// cut and marked `cut`, so that its user can be told how much is missing. A file with no
// sound at all fails, one that breaks off before any with the reason of the cut.
bool DecodeWholeFile(const std::string& path, DecodedSound& sound, std::string& message);

// The messages are English, each marked for translation in the context "Reasons"; those with
// a varying part (a library's own text, a length) are these forms filled in (FillText), so that
// a user interface can match a message to its form and show it in the user's language.
extern const std::array<const char*, 7> DecodeReasonForms;
