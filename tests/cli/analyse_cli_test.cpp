// sonagrove-analyse run as a user runs it, on recordings the test writes with libsndfile.

#include "analysis/VoiceEngine.h"
#include "analysis/VowelSignal.h"
#include "cli/BatchAnalyser.h"
#include "settings/AppSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::vector<std::string> errLines;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class AnalyseCli : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = fs::temp_directory_path() / ("sonagrove-analyse-test-" + std::to_string(getpid()));
        fs::create_directories(dir_);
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
        SNDFILE* f = sf_open(Path(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        sf_writef_short(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
        sf_close(f);
    }

    static RunResult Run(const std::string& args)
    {
        const char* binDir = std::getenv("SONAGROVE_BINARY_DIR");
        const std::string exe = std::string(binDir ? binDir : ".") + "/bin/sonagrove-analyse";
        const std::string errFile = Path("stderr.txt");
        const std::string command = "'" + exe + "' " + args + " 2>'" + errFile + "'";
        RunResult r;
        FILE* p = popen(command.c_str(), "r");
        if (!p)
            return r;
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            r.out.append(buffer, n);
        const int raw = pclose(p);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream err(errFile);
        std::stringstream text;
        text << err.rdbuf();
        r.errLines = Lines(text.str());
        return r;
    }

    // What the live program reports for these samples: buffer k into ring position k mod 12.
    static std::vector<std::string> LiveCsvRows(const std::vector<int16_t>& samples,
                                                const Rect& area = DefaultViewArea)
    {
        std::vector<int16_t> ring(RingSamples, 0);
        auto engine = std::make_unique<VoiceEngine>();
        std::vector<std::string> rows;
        for (std::size_t k = 0; (k + 1) * BufferSamples <= samples.size(); ++k) {
            const int b = static_cast<int>(k % RingBuffers);
            std::copy_n(samples.begin() + k * BufferSamples, BufferSamples,
                        ring.begin() + b * BufferSamples);
            engine->AnalyseFrame(ring.data(), b, area);
            const VoiceResult& r = engine->Result();
            const auto& c = r.candidates;
            char line[256];
            std::snprintf(line, sizeof line, "%.4f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d",
                          (k + 1) * BufferSamples / double(SampleRate), r.level, r.pitchHz,
                          r.pitchScore, c[0].point.x, c[0].point.y, c[0].confidence,
                          c[1].point.x, c[1].point.y, c[1].confidence, c[2].point.x,
                          c[2].point.y, c[2].confidence);
            rows.push_back(line);
        }
        return rows;
    }

    static inline fs::path dir_;
    static inline std::vector<int16_t> vowel_;
};

const char* const Header = "time_s,level,pitch_hz,pitch_score,x1,y1,conf1,x2,y2,conf2,x3,y3,conf3";

TEST_F(AnalyseCli, CsvRowsAreTheLiveResultsFrameByFrame)
{
    const RunResult r = Run("'" + Path("vowel.wav") + "'");
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.errLines.empty());
    auto lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Header);
    lines.erase(lines.begin());
    const auto live = LiveCsvRows(vowel_);
    ASSERT_EQ(live.size(), 20u);  // the trailing 500 samples are no frame
    EXPECT_EQ(lines, live);
    EXPECT_EQ(lines[0].substr(0, 7), "0.1099,");
    EXPECT_EQ(lines.back().substr(0, 14), "2.1986,50,120,");

    // A swapped view area swaps each point.
    const Rect swapped{200, 2500, 750, 700};
    const RunResult s = Run("--view-area 200,2500,750,700 '" + Path("vowel.wav") + "'");
    ASSERT_EQ(s.status, 0);
    auto swappedLines = Lines(s.out);
    swappedLines.erase(swappedLines.begin());
    EXPECT_EQ(swappedLines, LiveCsvRows(vowel_, swapped));
}

TEST_F(AnalyseCli, HopSetsWhereFramesEnd)
{
    const RunResult same = Run("--hop 1212 '" + Path("vowel.wav") + "'");
    const RunResult plain = Run("'" + Path("vowel.wav") + "'");
    EXPECT_EQ(same.out, plain.out);

    const RunResult r = Run("--hop=512 '" + Path("vowel.wav") + "'");
    ASSERT_EQ(r.status, 0);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1 + vowel_.size() / 512);
    // The first frame is zeros then 512 samples of vowel.
    EXPECT_EQ(lines[1].substr(0, 7), "0.0464,");
    EXPECT_EQ(lines.back().substr(0, 14), "2.2291,50,120,");  // 48 x 512 samples
}

TEST_F(AnalyseCli, StereoAtAnotherRateIsMixedAndResampled)
{
    // Left: the vowel synthesised at 44100 Hz; right: silence, so the mix halves the level.
    const auto vowel44 = SyntheticVowel(44100 * 2, 120.0, 16384, 700, 1200, 2500, 44100.0);
    std::vector<int16_t> stereo(vowel44.size() * 2, 0);
    for (std::size_t i = 0; i < vowel44.size(); ++i)
        stereo[2 * i] = vowel44[i];
    WriteWav("stereo44.flac", stereo, 2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);

    const RunResult r = Run("'" + Path("stereo44.flac") + "'");
    ASSERT_EQ(r.status, 0);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u + 22050 / BufferSamples);
    int level, pitch, score, x, y, conf;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%*f,%d,%d,%d,%d,%d,%d", &level, &pitch, &score,
                          &x, &y, &conf),
              6);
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
        std::snprintf(line, sizeof line, "%.4f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d",
                      f["time_s"].toDouble(), f["level"].toInt(), f["pitch_hz"].toInt(),
                      f["pitch_score"].toInt(), c[0]["x"].toInt(), c[0]["y"].toInt(),
                      c[0]["confidence"].toInt(), c[1]["x"].toInt(), c[1]["y"].toInt(),
                      c[1]["confidence"].toInt(), c[2]["x"].toInt(), c[2]["y"].toInt(),
                      c[2]["confidence"].toInt());
        EXPECT_EQ(line, live[i]) << i;
    }
}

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
        ASSERT_EQ(r.errLines.size(), 3u);
        EXPECT_NE(r.errLines[0].find(missing), std::string::npos) << r.errLines[0];
        EXPECT_NE(r.errLines[1].find("notes.txt"), std::string::npos) << r.errLines[1];
        EXPECT_NE(r.errLines[2].find(dir_.string()), std::string::npos) << r.errLines[2];
        EXPECT_EQ(r.out.find("missing"), std::string::npos);
        EXPECT_EQ(r.out.find("notes.txt"), std::string::npos);
        if (std::string(format) == "csv") {
            const auto lines = Lines(r.out);
            ASSERT_EQ(lines.size(), 2u * (2 + 20));
            EXPECT_EQ(lines[0], "# " + Path("vowel.wav"));
            EXPECT_EQ(lines[1], Header);
            EXPECT_EQ(lines[22], "# " + Path("vowel.wav"));
            EXPECT_EQ(lines[23], Header);
        } else {
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out));
            ASSERT_TRUE(doc.isArray());
            EXPECT_EQ(doc.array().size(), 2);
        }
    }
}

TEST_F(AnalyseCli, BadOptionsGiveOneLineNamingTheOptionAndNoOutput)
{
    const struct {
        const char* args;
        const char* named;
    } cases[] = {
        {"--hop 0", "--hop"},
        {"--hop 12x", "--hop"},
        {"--hop -5", "--hop"},
        {"--hop", "--hop"},
        {"--view-area 1,2,3", "--view-area"},
        {"--view-area 2500,200,700,205", "--view-area"},   // vertical axis under 10 Hz
        {"--view-area 2500,200,700,10000", "--view-area"},
        {"--format xml", "--format"},
        {"--frobnicate", "--frobnicate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = Run(std::string(c.args) + " '" + Path("vowel.wav") + "'");
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        ASSERT_EQ(r.errLines.size(), 1u);
        EXPECT_NE(r.errLines[0].find(c.named), std::string::npos) << r.errLines[0];
    }
    const RunResult none = Run("");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.errLines.size(), 1u);
}

TEST_F(AnalyseCli, HelpPrintsUsage)
{
    const RunResult r = Run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: sonagrove-analyse", 0), 0u);
    EXPECT_NE(r.out.find(Header), std::string::npos);
}

TEST(BatchParsing, SampleConversionAndOptionValues)
{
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
    for (const char* bad : {"", "1,2,3,4,5", "2500,200,700,", "a,b,c,d",
                            "-1,200,700,750", "705,200,700,750"})
        EXPECT_FALSE(ParseViewArea(bad, area)) << bad;
    int hop = 0;
    EXPECT_TRUE(ParseHop("1", hop));
    EXPECT_EQ(hop, 1);
    EXPECT_FALSE(ParseHop("0", hop));
    EXPECT_FALSE(ParseHop("40961", hop));
}

} // namespace
