// sonagrove-analyse run as a user runs it, on recordings the test writes with libsndfile.

#include "analysis/VoiceEngine.h"
#include "analysis/VowelSignal.h"
#include "cli/BatchAnalyzer.h"
#include "decode/ConversionChain.h"
#include "decode/SoundDecoder.h"
#include "settings/AppSettings.h"
#include "support/FifoWatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// After Run, status is an exit code; after Spawn it is the raw wait status, to be read with
// WIFEXITED, WIFSIGNALED and the like. It stays -1 when no status was obtained. Spawn leaves out
// empty, because it does not capture standard output.
struct RunResult {
    int status = -1;
    std::string out;
    std::vector<std::string> errLines;
};

// getline drops the newlines and adds no empty entry after a final one, so "a\nb\n" gives two
// lines. Empty lines in the middle are kept, which lets the tests count output lines exactly.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Reads in binary, so audio bytes and line ends arrive unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The string's own length decides how much is written, so zero bytes inside audio data are kept.
// An existing file is replaced.
void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Where the program's standard output goes in Spawn.
enum class Output { DevFull, Closed, PipeWithoutReader };

// The recording is made once for the whole suite and shared by its tests, so a test must not
// change vowel.wav. Tests that need another file write it under another name in the same
// directory.
class AnalyseCli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes running at the same time out of each other's
        // directory, which TearDownTestSuite removes as a whole.
        dir_ = fs::temp_directory_path() / ("sonagrove-analyse-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // With 1212 samples to a buffer this is 20 * 1212 + 500 = 24740 samples, or 2.244 s at
        // 11025 Hz. The expected row counts, times and missing seconds further down all rest on
        // this length.
        vowel_ = SyntheticVowel(BufferSamples * 20 + 500);  // ends with a partial buffer
        WriteWav("vowel.wav", vowel_, 1, SampleRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static std::string Path(const std::string& name) { return (dir_ / name).string(); }

    // Writes interleaved 16-bit samples (scaled to full scale 32768) in the given format.
    static void WriteWav(const std::string& name, const std::vector<int16_t>& interleaved,
                         int channels, int rate, int format)
    {
        SF_INFO info{};
        info.channels = channels;
        info.samplerate = rate;
        info.format = format;
        // A failed open ends only this function, since ASSERT_NE returns from where it stands. The
        // calling test is marked as failed but goes on.
        SNDFILE* f = sf_open(Path(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        // libsndfile counts frames here, one sample for each channel, hence the division: four
        // interleaved stereo samples are two frames.
        sf_writef_short(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
        // Closing completes the file, including the sizes in its header, so the program must not
        // be run on it earlier.
        sf_close(f);
    }

    // Without the environment variable the program is looked for under bin in the current
    // directory.
    static std::string Exe()
    {
        const char* binDir = std::getenv("SONAGROVE_BINARY_DIR");
        return std::string(binDir ? binDir : ".") + "/bin/sonagrove-analyse";
    }

    // Runs the program through the shell, so args is shell text and callers put single quotes
    // around paths. Standard output comes back through the pipe, while standard error goes to a
    // file that each run overwrites.
    static RunResult Run(const std::string& args)
    {
        const std::string exe = Exe();
        const std::string errFile = Path("stderr.txt");
        const std::string command = "'" + exe + "' " + args + " 2>'" + errFile + "'";
        RunResult r;
        FILE* p = popen(command.c_str(), "r");
        if (!p)
            return r;
        char buffer[65536];
        // Reading to the end before pclose keeps the program from blocking on a full pipe.
        // Appending by count keeps zero bytes in the output.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            r.out.append(buffer, n);
        const int raw = pclose(p);
        // A shell ended by a signal has no exit code and gives -1, which matches none of the codes
        // the tests expect.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        // The error file is read only after pclose has waited, when it is complete.
        r.errLines = Lines(ReadAll(errFile));
        return r;
    }

    // Runs the program with its standard output set up as `output` and SIGPIPE ignored or at
    // its default; `status` is the raw wait status.
    static RunResult Spawn(const std::vector<std::string>& args, Output output,
                           bool ignoreSigpipe)
    {
        // Forks and executes the program with no shell between, so a death by SIGPIPE shows in the
        // wait status as a signal and is not turned into a shell's exit code.
        const std::string exe = Exe();
        const std::string errFile = Path("stderr.txt");
        // The array holds pointers into exe and args, which both outlive the call to execv. It
        // ends with a null pointer, as execv requires, and is built before the fork so that the
        // child has little left to do.
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int pipeFds[2] = {-1, -1};
        if (output == Output::PipeWithoutReader) {
            if (::pipe(pipeFds) != 0)
                return {};
            ::close(pipeFds[0]);  // nobody will ever read
        }
        // If the fork or the wait fails, status stays -1, which on Linux counts neither as an exit
        // nor as a signal, so the caller's assertions fail.
        RunResult r;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            ::close(err);
            if (output == Output::DevFull) {
                // Opening /dev/full succeeds, but each write to it fails with "No space left on
                // device", which imitates a full disk without filling one.
                const int full = ::open("/dev/full", O_WRONLY);
                ::dup2(full, STDOUT_FILENO);
                ::close(full);
            } else if (output == Output::Closed) {
                ::close(STDOUT_FILENO);
            } else {
                ::dup2(pipeFds[1], STDOUT_FILENO);
                ::close(pipeFds[1]);
            }
            // Both settings survive execv. Ignored, a write to the broken pipe returns an error
            // that the program can report; at the default, the signal ends the program. If execv
            // fails, _exit leaves the child without running the test program's exit handlers or
            // flushing its copied output buffers.
            std::signal(SIGPIPE, ignoreSigpipe ? SIG_IGN : SIG_DFL);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        if (pipeFds[1] >= 0)
            ::close(pipeFds[1]);
        if (pid < 0 || ::waitpid(pid, &r.status, 0) != pid)
            return r;
        r.errLines = Lines(ReadAll(errFile));
        return r;
    }

    // What the live program reports for these samples: buffer k into ring position k mod 12.
    static std::vector<std::string> LiveCsvRows(const std::vector<int16_t>& samples,
                                                const Rect& area = DefaultViewArea,
                                                AnalysisMethod method = AnalysisMethod::Standard)
    {
        // Computes the expected rows by driving VoiceEngine directly. The ring starts as silence,
        // and one engine serves all buffers, so anything it carries from frame to frame builds up
        // in order.
        std::vector<int16_t> ring(RingSamples, 0);
        auto engine = std::make_unique<VoiceEngine>();
        engine->SetMethod(method);
        std::vector<std::string> rows;
        // The condition admits whole buffers only. With 24740 samples, k runs from 0 to 19 and the
        // last 500 samples are left out.
        for (std::size_t k = 0; (k + 1) * BufferSamples <= samples.size(); ++k) {
            // Buffer 0 goes to position 0 and buffer 11 to position 11; buffer 12 then overwrites
            // position 0. AnalyseFrame is told which position was just filled.
            const int b = static_cast<int>(k % RingBuffers);
            std::copy_n(samples.begin() + k * BufferSamples, BufferSamples,
                        ring.begin() + b * BufferSamples);
            engine->AnalyseFrame(ring.data(), b, area);
            const VoiceResult& r = engine->Result();
            const auto& c = r.candidates;
            char line[256];
            // The layout must match the program's CSV rows character for character, as the tests
            // compare whole strings. The time is the end of the frame, so the first is 1212 /
            // 11025 = 0.1099. The cast to double prevents an integer division that would cut it to
            // 0.
            std::snprintf(line, sizeof line, "%.4f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d",
                          (k + 1) * BufferSamples / double(SampleRate), r.level, r.pitchHz,
                          r.pitchScore, c[0].point.x, c[0].point.y, c[0].confidence,
                          c[1].point.x, c[1].point.y, c[1].confidence, c[2].point.x,
                          c[2].point.y, c[2].confidence);
            rows.push_back(line);
        }
        return rows;
    }

    // GoogleTest makes a new fixture object for each test, so what SetUpTestSuite prepares has to
    // be static to reach them.
    static inline fs::path dir_;
    static inline std::vector<int16_t> vowel_;
};

// Shared by the CSV tests and the help test, so a change of columns has to be made in the
// program's output, its help text and LiveCsvRows together.
const char* const Header = "time_s,level,pitch_hz,pitch_score,x1,y1,conf1,x2,y2,conf2,x3,y3,conf3";

TEST_F(AnalyseCli, CsvRowsAreTheLiveResultsFrameByFrame)
{
    const RunResult r = Run("'" + Path("vowel.wav") + "'");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.errLines.empty());
    auto lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Header);
    // The header goes first, so that the remaining lines can be compared with the live rows as
    // whole vectors.
    lines.erase(lines.begin());
    const auto live = LiveCsvRows(vowel_);
    ASSERT_EQ(live.size(), 20u);  // the trailing 500 samples are no frame
    EXPECT_EQ(lines, live);
    EXPECT_EQ(lines[0].substr(0, 7), "0.1099,");
    // Twenty buffers end at 20 * 1212 / 11025 = 2.1986 s. The fixed level 50 and pitch 120 guard
    // against the program and the engine being wrong in the same way.
    EXPECT_EQ(lines.back().substr(0, 14), "2.1986,50,120,");

    // A swapped view area swaps each point.
    const Rect swapped{200, 2500, 750, 700};
    // The four values are left, top, right and bottom. This area puts 200 to 750 on the horizontal
    // axis and 2500 to 700 on the vertical one.
    const RunResult s = Run("--view-area 200,2500,750,700 '" + Path("vowel.wav") + "'");
    ASSERT_EQ(s.status, 0);
    auto swappedLines = Lines(s.out);
    swappedLines.erase(swappedLines.begin());
    EXPECT_EQ(swappedLines, LiveCsvRows(vowel_, swapped));
}

// A hop equal to the buffer length must change nothing. The two runs also cover both spellings,
// "--hop N" and "--hop=N".
TEST_F(AnalyseCli, HopSetsWhereFramesEnd)
{
    const RunResult same = Run("--hop 1212 '" + Path("vowel.wav") + "'");
    const RunResult plain = Run("'" + Path("vowel.wav") + "'");
    EXPECT_EQ(same.out, plain.out);

    const RunResult r = Run("--hop=512 '" + Path("vowel.wav") + "'");
    ASSERT_EQ(r.status, 0);
    const auto lines = Lines(r.out);
    // 24740 / 512 gives 48 whole hops after the header line. The 164 samples left over make no
    // row.
    ASSERT_EQ(lines.size(), 1 + vowel_.size() / 512);
    // The first frame is zeros then 512 samples of vowel.
    EXPECT_EQ(lines[1].substr(0, 7), "0.0464,");
    // The last row ends at 48 * 512 / 11025 = 2.2291 s.
    EXPECT_EQ(lines.back().substr(0, 14), "2.2291,50,120,");  // 48 x 512 samples
}

// Standard must equal the output without the option, which fixes it as the default. Precise is
// checked against an engine set to the same method.
TEST_F(AnalyseCli, MethodChoosesTheLiveAnalysis)
{
    const RunResult plain = Run("'" + Path("vowel.wav") + "'");
    const RunResult standard = Run("--method standard '" + Path("vowel.wav") + "'");
    ASSERT_EQ(standard.status, 0);
    EXPECT_EQ(standard.out, plain.out);

    const RunResult precise = Run("--method=precise '" + Path("vowel.wav") + "'");
    ASSERT_EQ(precise.status, 0);
    EXPECT_TRUE(precise.errLines.empty());
    auto lines = Lines(precise.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Header);
    lines.erase(lines.begin());
    EXPECT_EQ(lines, LiveCsvRows(vowel_, DefaultViewArea, AnalysisMethod::Precise));
}

TEST_F(AnalyseCli, StereoAtAnotherRateIsMixedAndResampled)
{
    // Left: the vowel synthesised at 44100 Hz; right: silence, so the mix halves the level.
    const auto vowel44 = SyntheticVowel(44100 * 2, 120.0, 16384, 700, 1200, 2500, 44100.0);
    // The vector starts as zeros and only the even positions are filled, so the right channel
    // stays silent.
    std::vector<int16_t> stereo(vowel44.size() * 2, 0);
    for (std::size_t i = 0; i < vowel44.size(); ++i)
        stereo[2 * i] = vowel44[i];
    WriteWav("stereo44.flac", stereo, 2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);

    const RunResult r = Run("'" + Path("stereo44.flac") + "'");
    ASSERT_EQ(r.status, 0);
    const auto lines = Lines(r.out);
    // Two seconds become 22050 samples at the analysis rate, enough for 18 whole buffers, so 19
    // lines with the header.
    ASSERT_EQ(lines.size(), 1u + 22050 / BufferSamples);
    int level, pitch, score, x, y, conf;
    // "%*f" reads the time without storing it and is not counted, so a complete match returns 6.
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%*f,%d,%d,%d,%d,%d,%d", &level, &pitch, &score,
                          &x, &y, &conf),
              6);
    // Resampling alters the samples, so this test allows tolerances where others compare exact
    // rows. The mono vowel has level 50, and averaging it with silence gives 25.
    EXPECT_NEAR(level, 25, 1);
    EXPECT_NEAR(pitch, 120, 2);
    EXPECT_NEAR(x, 1200, 30);
    EXPECT_NEAR(y, 700, 30);
    EXPECT_GT(conf, 20);
}

TEST_F(AnalyseCli, JsonCarriesTheSameNumbersWithNames)
{
    const RunResult r = Run("--format json '" + Path("vowel.wav") + "'");
    ASSERT_EQ(r.status, 0);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(doc.isArray());
    // A single recording still comes as an array with one element, so readers of the JSON need no
    // special case.
    ASSERT_EQ(doc.array().size(), 1);
    const QJsonObject file = doc.array()[0].toObject();
    EXPECT_EQ(file["file"].toString().toStdString(), Path("vowel.wav"));
    const QJsonArray frames = file["frames"].toArray();
    const auto live = LiveCsvRows(vowel_);
    ASSERT_EQ(frames.size(), static_cast<qsizetype>(live.size()));
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QJsonObject f = frames[i].toObject();
        const QJsonArray c = f["candidates"].toArray();
        char line[256];
        // The numbers are printed again in the CSV layout, so one comparison with the live row
        // covers all 13 values. "%.4f" rounds the JSON time to the digits the CSV shows.
        std::snprintf(line, sizeof line, "%.4f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d",
                      f["time_s"].toDouble(), f["level"].toInt(), f["pitch_hz"].toInt(),
                      f["pitch_score"].toInt(), c[0]["x"].toInt(), c[0]["y"].toInt(),
                      c[0]["confidence"].toInt(), c[1]["x"].toInt(), c[1]["y"].toInt(),
                      c[1]["confidence"].toInt(), c[2]["x"].toInt(), c[2]["y"].toInt(),
                      c[2]["confidence"].toInt());
        EXPECT_EQ(line, live[i]) << i;
    }
}

// The bad arguments stand between two good ones, so the second vowel shows that the run goes on
// after each failure. Exit code 2 reports that some file failed, even though others were analysed.
TEST_F(AnalyseCli, BadFilesAreReportedAndTheOthersStillAnalysed)
{
    {
        std::ofstream text(Path("notes.txt"));
        text << "this is not a recording\n";
    }
    const std::string missing = Path("missing.wav");
    for (const char* format : {"csv", "json"}) {
        SCOPED_TRACE(format);
        const RunResult r = Run(std::string("--format ") + format + " '" + Path("vowel.wav")
                                + "' '" + missing + "' '" + Path("notes.txt") + "' '"
                                + dir_.string() + "' '" + Path("vowel.wav") + "'");
        EXPECT_EQ(r.status, 2);
        // The messages come in the order of the arguments: the missing file, the text file, the
        // directory.
        ASSERT_EQ(r.errLines.size(), 3u);
        EXPECT_NE(r.errLines[0].find(missing), std::string::npos) << r.errLines[0];
        EXPECT_NE(r.errLines[1].find("notes.txt"), std::string::npos) << r.errLines[1];
        EXPECT_NE(r.errLines[2].find(dir_.string()), std::string::npos) << r.errLines[2];
        EXPECT_EQ(r.out.find("missing"), std::string::npos);
        EXPECT_EQ(r.out.find("notes.txt"), std::string::npos);
        if (std::string(format) == "csv") {
            const auto lines = Lines(r.out);
            // With several arguments each analysed file gets a "# FILE" line, a header and 20
            // rows, 22 lines in all. The second block therefore starts at index 22, and the failed
            // files leave no block behind.
            ASSERT_EQ(lines.size(), 2u * (2 + 20));
            EXPECT_EQ(lines[0], "# " + Path("vowel.wav"));
            EXPECT_EQ(lines[1], Header);
            EXPECT_EQ(lines[22], "# " + Path("vowel.wav"));
            EXPECT_EQ(lines[23], Header);
        } else {
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out));
            ASSERT_TRUE(doc.isArray());
            // The output must still parse as one array although three files between the two
            // entries failed.
            EXPECT_EQ(doc.array().size(), 2);
        }
    }
}

// A FIFO is refused without being opened, which would wait for a writer; the next file is
// still analysed.
TEST_F(AnalyseCli, AFifoIsRefusedUnopened)
{
    const std::string pipe = Path("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The watch has to exist before the program runs, or it could not tell whether the pipe was
    // opened in that time.
    const FifoWatch watch(QString::fromStdString(pipe));
    const RunResult r = Run("'" + pipe + "' '" + Path("vowel.wav") + "'");
    ::unlink(pipe.c_str());
    EXPECT_FALSE(watch.Opened());
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(r.errLines.size(), 1u);
    EXPECT_EQ(r.errLines[0], "sonagrove-analyse: " + pipe + ": it is not a regular file");
    // Two names were given, so the one analysed file still has its "# FILE" line: 2 + 20 lines.
    EXPECT_EQ(Lines(r.out).size(), 2u + 20);
}

TEST_F(AnalyseCli, BadOptionsGiveOneLineNamingTheOptionAndNoOutput)
{
    // The bare "--hop" and "--method" are followed by the recording's path, which stands where
    // their value belongs. The path changes from run to run, so for "--method" only the list of
    // choices is checked.
    const struct {
        const char* args;
        const char* named;
        const char* says = nullptr;  // also in the line
    } cases[] = {
        {"--hop 0", "--hop"},
        {"--hop 12x", "--hop"},
        {"--hop -5", "--hop"},
        {"--hop", "--hop"},
        {"--view-area 1,2,3", "--view-area"},
        {"--view-area 2500,200,700,205", "--view-area"},   // vertical axis under 10 Hz
        {"--view-area 2500,200,700,10000", "--view-area"},
        {"--format xml", "--format"},
        {"--method fast", "--method", "\"fast\" (standard or precise)"},
        {"--method Precise", "--method", "\"Precise\" (standard or precise)"},
        {"--method=", "--method", "\"\" (standard or precise)"},
        {"--method", "--method", "(standard or precise)"},
        {"--frobnicate", "--frobnicate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // The recording itself is good, so the empty output shows that options are checked before
        // any file is analysed.
        const RunResult r = Run(std::string(c.args) + " '" + Path("vowel.wav") + "'");
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        ASSERT_EQ(r.errLines.size(), 1u);
        EXPECT_NE(r.errLines[0].find(c.named), std::string::npos) << r.errLines[0];
        if (c.says) {
            EXPECT_NE(r.errLines[0].find(c.says), std::string::npos) << r.errLines[0];
        }
    }
    // No file at all is also a usage error, with the same exit code and a single line.
    const RunResult none = Run("");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.errLines.size(), 1u);
}

// Exit code 1 means the output could not be written, as against 2 for bad options or files. The
// single line shows that a failure is reported once, even with files still to come.
TEST_F(AnalyseCli, OutputThatCannotBeWrittenFailsWithOneLine)
{
    const std::string wav = Path("vowel.wav");
    // The first case writes 24740 / 100 = 247 rows for each of two files. The short outputs fit in
    // the buffer, so their failure comes to light only when it is flushed at the end.
    const struct {
        const char* what;
        std::vector<std::string> args;
        Output output;
        bool ignoreSigpipe;
        const char* named;  // in the one line, or null for a quiet end by SIGPIPE
    } cases[] = {
        // 247 frames overflow the stream's buffer: a write fails while files remain.
        {"full disk, mid-stream", {"--hop", "100", wav, wav}, Output::DevFull, false,
         "No space left on device"},
        // Small enough to be found only by the final flush.
        {"full disk, at the end", {"--format", "json", wav}, Output::DevFull, false,
         "No space left on device"},
        {"full disk, help", {"--help"}, Output::DevFull, false, "No space left on device"},
        {"closed", {wav}, Output::Closed, false, "closed"},
        {"closed, help", {"--help"}, Output::Closed, false, "Bad file descriptor"},
        {"broken pipe, SIGPIPE ignored", {wav, wav}, Output::PipeWithoutReader, true,
         "Broken pipe"},
        {"reader gone", {wav}, Output::PipeWithoutReader, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = Spawn(c.args, c.output, c.ignoreSigpipe);
        // With SIGPIPE at its default the program is stopped by the signal before it can print
        // anything, as is usual for a command whose reader has gone.
        if (!c.named) {
            ASSERT_TRUE(WIFSIGNALED(r.status));
            EXPECT_EQ(WTERMSIG(r.status), SIGPIPE);
            EXPECT_TRUE(r.errLines.empty());
            continue;
        }
        ASSERT_TRUE(WIFEXITED(r.status));
        EXPECT_EQ(WEXITSTATUS(r.status), 1);
        ASSERT_EQ(r.errLines.size(), 1u);
        // rfind with position 0 can match only at the start, so this checks the beginning of the
        // line.
        EXPECT_EQ(r.errLines[0].rfind("sonagrove-analyse: cannot write the output: ", 0), 0u)
            << r.errLines[0];
        EXPECT_NE(r.errLines[0].find(c.named), std::string::npos) << r.errLines[0];
    }
}

TEST_F(AnalyseCli, FileNamesAreEscapedInEveryOutput)
{
    // The visible form escapes control characters and bytes that are not valid UTF-8, but leaves
    // accented letters, quotes and backslashes alone. JSON gives back the name itself, with U+FFFD
    // for an invalid byte. The literals with \x9b are split because a hex escape would otherwise
    // take in the digits 31 after it.
    const struct {
        const char* name;
        const char* visible;  // in "# FILE" lines and messages
        const char* json;     // the "file" value as UTF-8
    } cases[] = {
        {"new\nline.wav", "new\\nline.wav", "new\nline.wav"},
        {"esc\x1b[2J\r\t.wav", "esc\\x1b[2J\\r\\t.wav", "esc\x1b[2J\r\t.wav"},
        {"latin1-\xe9.wav", "latin1-\\xe9.wav", "latin1-\xef\xbf\xbd.wav"},
        {"csi-\xc2\x9b" "31m.wav", "csi-\\xc2\\x9b31m.wav", "csi-\xc2\x9b" "31m.wav"},
        {"caf\xc3\xa9 \\ \"x\".wav", "caf\xc3\xa9 \\ \"x\".wav", "caf\xc3\xa9 \\ \"x\".wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible);
        const fs::path link = dir_ / c.name;
        // create_symlink fails if the name exists, so a leftover is cleared first. Removing the
        // link never touches vowel.wav, to which each odd name points.
        fs::remove(link);
        fs::create_symlink(dir_ / "vowel.wav", link);
        const std::string twoFiles = "'" + Path("vowel.wav") + "' '" + link.string() + "'";

        const RunResult csv = Run(twoFiles);
        EXPECT_EQ(csv.status, 0);
        const auto lines = Lines(csv.out);
        // A raw newline in a name would add a line, so the exact count of 44 also checks the
        // escaping.
        ASSERT_EQ(lines.size(), 2u * (2 + 20));
        EXPECT_EQ(lines[22], "# " + dir_.string() + "/" + c.visible);
        EXPECT_EQ(lines[23], Header);

        const RunResult json = Run("--format json " + twoFiles);
        EXPECT_EQ(json.status, 0);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out),
                                                          &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        ASSERT_EQ(doc.array().size(), 2);
        EXPECT_EQ(doc.array()[1].toObject()["file"].toString().toStdString(),
                  dir_.string() + "/" + c.json);

        // A name that cannot be opened: one line on standard error, with no control bytes.
        fs::remove(link);
        const RunResult missing = Run("'" + link.string() + "'");
        EXPECT_EQ(missing.status, 2);
        ASSERT_EQ(missing.errLines.size(), 1u);
        EXPECT_NE(missing.errLines[0].find(dir_.string() + "/" + c.visible + ": "),
                  std::string::npos)
            << missing.errLines[0];
        // The unsigned type matters: as signed char, the UTF-8 bytes of an accented letter would
        // be negative and fail the test against 0x20.
        for (unsigned char b : missing.errLines[0])
            EXPECT_TRUE(b >= 0x20 && b != 0x7F) << int(b);
    }
    // Option values reach the terminal too.
    const RunResult option = Run("--hop '1\n\x1b[2J' '" + Path("vowel.wav") + "'");
    // The value holds a real newline and an escape character, so an unescaped message would split
    // into two lines.
    ASSERT_EQ(option.errLines.size(), 1u);
    EXPECT_NE(option.errLines[0].find("\"1\\n\\x1b[2J\""), std::string::npos)
        << option.errLines[0];
}

TEST_F(AnalyseCli, TruncatedRecordingsAreAnalysedUpToTheCutAndReported)
{
    // One second fewer than the vowel: frames 1 to 10 of the live results remain.
    const std::size_t kept = 10 * BufferSamples;
    // The expected rows are computed from these 12120 samples alone, so rows made from anything
    // beyond the cut would show as a difference.
    const std::vector<int16_t> head(vowel_.begin(), vowel_.begin() + kept);
    WriteWav("full.rf64", vowel_, 1, SampleRate, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
    WriteWav("full-rifx.wav", vowel_, 1, SampleRate,
             SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG);
    WriteWav("full.ogg", vowel_, 1, SampleRate, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    const std::string wav = ReadAll(Path("vowel.wav"));
    const std::string rf64 = ReadAll(Path("full.rf64"));
    const std::string rifx = ReadAll(Path("full-rifx.wav"));
    const std::string ogg = ReadAll(Path("full.ogg"));
    // Finds the byte just after the given number of samples: 4 bytes of chunk name, 4 of size,
    // then 2 for each mono 16-bit sample. For the 12120 samples kept, the audio takes up 24240
    // bytes.
    const auto dataEnd = [](const std::string& bytes, std::size_t samples) {
        return bytes.find("data") + 8 + 2 * samples;
    };
    // Each Ogg page starts with "OggS", and the last one carries the end-of-stream mark. The cuts
    // fall in the middle of that page, just before it and 10 bytes into its header, so the mark or
    // part of its page is lost each time.
    const std::size_t lastPage = ogg.rfind("OggS");
    ASSERT_NE(lastPage, std::string::npos);
    std::string streamed = wav;  // as written to a pipe: no sizes
    // Replaces the four size bytes that follow the chunk name. The length of the file stays the
    // same, and such a file must count as complete.
    streamed.replace(streamed.find("data") + 4, 4, "\xff\xff\xff\xff");
    std::string noByteRate = wav.substr(0, dataEnd(wav, kept));
    // The byte rate lies 16 bytes after the start of the "fmt " name: 8 of chunk header, 2 of
    // format, 2 of channels and 4 of sample rate. Without it the message gives a percentage but no
    // seconds. The zeros are built by count, as a plain literal would end at the first one.
    noByteRate.replace(noByteRate.find("fmt ") + 16, 4, std::string(4, '\0'));

    // The cut files lack 24740 - 12120 = 12620 samples, which is 1.145 s or 51 %. One extra byte
    // is half a sample and changes neither figure nor the rows. Vorbis is lossy, so the Ogg cases
    // do not compare rows with the live results.
    const struct {
        const char* name;
        std::string bytes;
        const char* said;  // in the one line, or null for a complete file
        bool liveRows;     // the output is the live results of the samples kept
    } cases[] = {
        {"cut.wav", wav.substr(0, dataEnd(wav, kept)),
         "truncated: 1.145 s of its declared 2.244 s are missing (51 %)", true},
        {"cut-in-a-sample.wav", wav.substr(0, dataEnd(wav, kept) + 1),
         "truncated: 1.145 s of its declared 2.244 s are missing (51 %)", true},
        {"no-data.wav", wav.substr(0, dataEnd(wav, 0)),
         "truncated: 2.244 s of its declared 2.244 s are missing (100 %)", false},
        {"cut-no-byte-rate.wav", noByteRate,
         "truncated: 51 % of its declared audio data is missing", true},
        {"cut-rifx.wav", rifx.substr(0, dataEnd(rifx, kept)),
         "truncated: 1.145 s of its declared 2.244 s are missing (51 %)", true},
        {"cut.rf64", rf64.substr(0, dataEnd(rf64, kept)),
         "truncated: 1.145 s of its declared 2.244 s are missing (51 %)", true},
        {"cut-in-a-page.ogg", ogg.substr(0, (lastPage + ogg.size()) / 2),
         "without its end-of-stream page", false},
        {"cut-between-pages.ogg", ogg.substr(0, lastPage), "without its end-of-stream page",
         false},
        {"cut-in-a-page-header.ogg", ogg.substr(0, lastPage + 10),
         "without its end-of-stream page", false},
        {"whole.wav", wav, nullptr, false},
        {"whole.rf64", rf64, nullptr, false},
        {"whole-rifx.wav", rifx, nullptr, false},
        {"whole.ogg", ogg, nullptr, false},
        {"streamed.wav", streamed, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), c.bytes);
        const RunResult r = Run("'" + Path(c.name) + "'");
        const auto lines = Lines(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], Header);
        // Complete files give the header and 20 rows in each container, with nothing on standard
        // error.
        if (!c.said) {
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(r.errLines.empty()) << r.errLines[0];
            EXPECT_EQ(lines.size(), 21u);
            continue;
        }
        // A truncated file counts as a failure in the exit code, although the rows before the cut
        // are still printed.
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(r.errLines.size(), 1u);
        EXPECT_EQ(r.errLines[0].rfind("sonagrove-analyse: " + Path(c.name) + ": truncated: ", 0),
                  0u)
            << r.errLines[0];
        EXPECT_NE(r.errLines[0].find(c.said), std::string::npos) << r.errLines[0];
        // This holds for no-data.wav as well, where only the header line is left.
        EXPECT_LT(lines.size(), 21u);
        if (c.liveRows) {
            EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
                      LiveCsvRows(head));
        }
    }
}

TEST_F(AnalyseCli, MpegLookalikesGetOneLineWithTheRealCause)
{
    const std::string frameHeader("\xff\xfb\x90\x64", 4);  // MPEG-1 layer III, 128 kbit/s
    // The length is given because the bytes contain zeros; without it the string would end at the
    // first one and the tag would be cut to four bytes.
    const std::string emptyTag("ID3\x04\x00\x00\x00\x00\x00\x00", 10);
    const std::string zeros(400, '\0');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"lone-frame.mp3", frameHeader + zeros},
        {"empty-tag.mp3", emptyTag},
        {"tag-then-frame.mp3", emptyTag + frameHeader + zeros},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), c.bytes);
        // The files after it show that standard error is back and the run goes on.
        const RunResult r = Run("'" + Path(c.name) + "' '" + Path("missing.wav") + "' '"
                                + Path("vowel.wav") + "'");
        EXPECT_EQ(r.status, 2);
        ASSERT_EQ(r.errLines.size(), 2u) << r.errLines[0];
        // The whole line is compared, so any extra text from a decoding library, or a less exact
        // cause, fails the test.
        EXPECT_EQ(r.errLines[0], "sonagrove-analyse: " + Path(c.name)
                                     + ": not a readable audio file (it starts like MPEG audio,"
                                       " but no MPEG audio frame in it could be decoded)");
        EXPECT_EQ(r.errLines[1].rfind("sonagrove-analyse: " + Path("missing.wav") + ": ", 0),
                  0u);
        EXPECT_EQ(Lines(r.out).size(), 2u + 20);
    }
}

TEST_F(AnalyseCli, HelpPrintsUsage)
{
    const RunResult r = Run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: sonagrove-analyse", 0), 0u);
    // The help must quote the very header that the CSV output prints, so the two cannot drift
    // apart unnoticed.
    EXPECT_NE(r.out.find(Header), std::string::npos);
    EXPECT_NE(r.out.find("--method standard|precise"), std::string::npos);
    // The formats it names are those the decoder reads.
    EXPECT_NE(r.out.find("Analyses " + SoundFileKindNames() + " recordings"), std::string::npos) << r.out;
}

TEST(BatchParsing, SampleConversionAndOptionValues)
{
    // Samples are scaled by 32768 and rounded, with half a step going away from zero, so 0.5 /
    // 32768 becomes 1. Full scale 1.0 would be 32768, one more than int16_t holds, and is limited
    // to 32767, as are larger values. NaN becomes 0.
    const struct {
        float in;
        int16_t out;
    } samples[] = {{0.0f, 0},          {0.5f / 32768, 1},    {-0.5f / 32768, -1},
                   {1.0f, 32767},      {-1.0f, -32768},      {3.0f, 32767},
                   {-3.0f, -32768},    {std::nanf(""), 0},   {0.25f, 8192}};
    for (const auto& s : samples)
        EXPECT_EQ(ToSample16(s.in), s.out) << s.in;

    Rect area;
    EXPECT_TRUE(ParseViewArea("2500,200,700,750", area));
    EXPECT_EQ(area, (Rect{2500, 200, 700, 750}));
    // These cover an empty text, a fifth number, a missing last one, letters and a negative value.
    // In the last, left and right are 705 and 700, an axis of only 5 Hz.
    for (const char* bad : {"", "1,2,3,4,5", "2500,200,700,", "a,b,c,d",
                            "-1,200,700,750", "705,200,700,750"})
        EXPECT_FALSE(ParseViewArea(bad, area)) << bad;
    int hop = 0;
    EXPECT_TRUE(ParseHop("1", hop));
    EXPECT_EQ(hop, 1);
    // Both ends of the range are tested: 1 is the smallest hop accepted, and 40961 is too large.
    EXPECT_FALSE(ParseHop("0", hop));
    EXPECT_FALSE(ParseHop("40961", hop));
}

TEST(BatchText, NamesAreMadeVisibleAndJsonSafe)
{
    // Each invalid byte is treated by itself: a cut sequence of two bytes gives two escapes, or
    // two U+FFFD in JSON. DEL and U+0085 are escaped in visible text but stay raw in JSON, which
    // demands escapes only below 0x20. U+00A0 lies just past the control range and is kept in
    // both.
    const struct {
        std::string in;
        const char* visible;
        const char* json;
    } cases[] = {
        {"plain/a b.wav", "plain/a b.wav", "\"plain/a b.wav\""},
        {std::string("nul\0", 4), "nul\\x00", "\"nul\\u0000\""},
        {"\x7f", "\\x7f", "\"\x7f\""},
        {"\xe2\x82", "\\xe2\\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},         // cut sequence
        {"\xc0\xaf", "\\xc0\\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},         // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80",
         "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},                         // surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80",
         "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},          // past U+10FFFF
        {"\xf0\x9f\x8e\xb5 \xc2\xa0", "\xf0\x9f\x8e\xb5 \xc2\xa0", "\"\xf0\x9f\x8e\xb5 \xc2\xa0\""},
        {"\xc2\x85", "\\xc2\\x85", "\"\xc2\x85\""},                         // C1 next line
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisibleText(c.in), c.visible) << c.visible;
        EXPECT_EQ(JsonString(c.in), c.json) << c.visible;
    }
}

} // namespace
