// Capture from a real (private) PulseAudio server, also one that stalls, refuses, restarts
// or changes its default.
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/SoundCard.h"
#include "capture/VoiceAnalyzer.h"
#include "capture/VoiceConsumer.h"
#include "settings/AppSettings.h"

#include "CaptureTestSupport.h"
#include "support/PrivatePulse.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct RecordingConsumer final : VoiceConsumer {
    std::vector<VoiceResult> results;
    void OnVoiceResult(const VoiceResult& r) override { results.push_back(r); }
};

struct SourceSetup {
    const char* name; // also its description, the device name the analyser lists
    int rate;
    int channels;
    bool preferDeviceFormat;
};

constexpr SourceSetup Native{"SgMic11k", 11025, 1, false};
constexpr SourceSetup Converted{"SgMic48kStereo", 48000, 2, true};

// One server for the whole program: the audio layer connects to it once, at first use.
class PulseEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        server = std::make_unique<PrivatePulseServer>();
        if (!server->Start(&startError))
            return;
        server->ExportEnvironment();
        EnsureApplication();
        for (const SourceSetup& s : {Native, Converted}) {
            std::string fifo;
            ASSERT_GE(server->LoadPipeSource(s.name, s.rate, s.channels, &fifo), 0);
            feeders.push_back(std::make_unique<PipeFeeder>(fifo, s.rate, s.channels,
                                                           VowelGenerator(s.rate, s.channels)));
            feeders.back()->Start();
        }
    }

    void TearDown() override
    {
        feeders.clear();
        server.reset();
    }

    static inline std::unique_ptr<PrivatePulseServer> server;
    static inline std::vector<std::unique_ptr<PipeFeeder>> feeders;
    static inline std::string startError;
};

[[maybe_unused]] ::testing::Environment* const pulseEnvironment =
    ::testing::AddGlobalTestEnvironment(new PulseEnvironment);

class PulseCaptureTest : public ::testing::TestWithParam<SourceSetup> {
protected:

    void SetUp() override
    {
        if (!startError.empty())
            GTEST_SKIP() << "no private PulseAudio server: " << startError;
        Settings() = AppSettings();
        Settings().ViewArea = DefaultViewArea;
    }

    // An analyser on the private server whose reports reach it as the main window's would.
    std::unique_ptr<VoiceAnalyzer> MakeAnalyzer(bool preferDeviceFormat)
    {
        auto analyzer = std::make_unique<VoiceAnalyzer>(&recorder, MakePulseCaptureBackend(preferDeviceFormat));
        recorder.forwardReport = [a = analyzer.get()](const BufferFilledEvent& e) { a->OnBufferReport(e); };
        return analyzer;
    }

    // The id of a device once the server's list has arrived; -3 when it is not listed.
    static int IdOf(VoiceAnalyzer& analyzer, const std::string& name)
    {
        int id = -3;
        WaitUntil([&] {
            const auto& names = analyzer.GetDeviceNames();
            const auto it = std::find(names.begin(), names.end(), name);
            id = it == names.end() ? -3 : static_cast<int>(it - names.begin());
            return id >= 0;
        }, 5000);
        return id;
    }

    static QString Open(VoiceAnalyzer& analyzer, int id, int timeoutMs = 8000)
    {
        return Await([&](CaptureOutcomeHandler done) { analyzer.OpenDevice(id, done); }, timeoutMs).text;
    }
    static QString Reopen(VoiceAnalyzer& analyzer, int timeoutMs = 8000)
    {
        return Await([&](CaptureOutcomeHandler done) { analyzer.ReopenDevice(done); }, timeoutMs).text;
    }
    // Until `n` more reports have arrived.
    bool ReportsFlow(size_t n = 3, int timeoutMs = 5000)
    {
        const size_t before = recorder.positions.size();
        return WaitUntil([&] { return recorder.positions.size() >= before + n; }, timeoutMs);
    }

    const std::string& startError = PulseEnvironment::startError;
    PrivatePulseServer* const server = PulseEnvironment::server.get();
    ReportRecorder recorder;
};

// About nine reports a second, in ring order, and the analysis sees the vowel that is fed:
// straight at 11025 Hz mono, and from 48000 Hz stereo through the converter.
TEST_P(PulseCaptureTest, ReportsArriveInOrderAndCarryTheVowel)
{
    const SourceSetup source = GetParam();
    auto analyzer = MakeAnalyzer(source.preferDeviceFormat);
    const int id = IdOf(*analyzer, source.name);
    ASSERT_GE(id, 0) << "source not listed";
    RecordingConsumer consumer;
    analyzer->SetConsumer(ConsumerAnalysis, &consumer);

    std::vector<qint64> times;
    QElapsedTimer clock;
    clock.start();
    recorder.forward = [&](int p) {
        times.push_back(clock.elapsed());
        analyzer->OnBufferReport(p);
    };
    recorder.forwardReport = nullptr;
    ASSERT_EQ(Open(*analyzer, id), QString());
    // The pipe holds what was fed while nobody recorded, up to 64 KiB: it comes first in a
    // burst; the steady pace is measured over the last two seconds.
    constexpr size_t Reports = 48;
    constexpr size_t Steady = 18;
    ASSERT_TRUE(WaitUntil([&] { return times.size() >= Reports; }, 12000)) << times.size() << " reports";
    analyzer.reset();

    for (size_t i = 0; i < recorder.positions.size(); ++i)
        ASSERT_EQ(recorder.positions[i], static_cast<int>(i % RingBuffers)) << "report " << i;
    const double seconds = (times.back() - times[times.size() - 1 - Steady]) / 1000.0;
    EXPECT_NEAR(Steady / seconds, 11025.0 / 1212.0, 1.0);

    // The last frames lie wholly in the vowel. (Reports of the opening burst that came in
    // more than eight buffers late were dropped, so there may be fewer results.)
    ASSERT_GE(consumer.results.size(), Steady);
    for (size_t i = consumer.results.size() - 5; i < consumer.results.size(); ++i) {
        const VoiceResult& r = consumer.results[i];
        SCOPED_TRACE(testing::Message() << "result " << i);
        EXPECT_NEAR(r.level, 50, 3);
        EXPECT_NEAR(r.pitchHz, 120, 4);
        EXPECT_GT(r.pitchScore, 50);
        EXPECT_NEAR(r.candidates[0].point.x, 1200, 60);
        EXPECT_NEAR(r.candidates[0].point.y, 700, 60);
        EXPECT_GT(r.candidates[0].confidence, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PulseCaptureTest,
                         ::testing::Values(Native, Converted),
                         [](const auto& info) { return std::string(info.param.preferDeviceFormat ? "Converted" : "Native"); });

// A source that disappears while capturing stops the capture without a crash; a re-open
// then fails with a clear text, and capture works again once the source is back.
TEST_F(PulseCaptureTest, SourceRemovedWhileCapturingStopsAndRecovers)
{
    if (!startError.empty())
        GTEST_SKIP() << startError;
    const char* name = "SgMicRemovable";
    std::string fifo;
    int module = server->LoadPipeSource(name, 11025, 1, &fifo);
    ASSERT_GE(module, 0);
    PipeFeeder feeder(fifo, 11025, 1, VowelGenerator(11025, 1));
    feeder.Start();

    auto analyzer = MakeAnalyzer(false);
    const int id = IdOf(*analyzer, name);
    ASSERT_GE(id, 0);
    ASSERT_EQ(Open(*analyzer, id), QString());
    ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() >= 3; }, 5000));

    ASSERT_TRUE(server->UnloadModule(module));
    ASSERT_TRUE(WaitUntil([&] { return !analyzer->Card()->Started() && !recorder.stopCodes.empty(); }, 5000))
        << "capture did not stop";
    EXPECT_EQ(analyzer->LastError(), CaptureDeviceGone);
    EXPECT_FALSE(analyzer->LastErrorText().isEmpty());
    ASSERT_FALSE(recorder.stopCodes.empty());
    EXPECT_EQ(recorder.stopCodes.back(), CaptureDeviceGone);

    EXPECT_EQ(Reopen(*analyzer), CaptureErrorText(CaptureBadDevice));
    EXPECT_EQ(analyzer->Card(), nullptr);
    EXPECT_EQ(Reopen(*analyzer), VoiceAnalyzer::NoCardText);

    module = server->LoadPipeSource(name, 11025, 1, &fifo);
    ASSERT_GE(module, 0);
    recorder.positions.clear();
    ASSERT_EQ(Open(*analyzer, id), QString());
    ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() >= 3; }, 5000));
    EXPECT_EQ(recorder.positions.front(), 0);

    // With the card still open after a removal, "Reset sound card" brings it back at once.
    ASSERT_TRUE(server->UnloadModule(module));
    ASSERT_TRUE(WaitUntil([&] { return !analyzer->Card()->Started(); }, 5000));
    module = server->LoadPipeSource(name, 11025, 1, &fifo);
    ASSERT_GE(module, 0);
    recorder.positions.clear();
    ASSERT_EQ(Reopen(*analyzer), QString());
    EXPECT_TRUE(WaitUntil([&] { return recorder.positions.size() >= 3; }, 5000));

    analyzer.reset();
    feeder.Stop();
    EXPECT_TRUE(server->UnloadModule(module));
    EXPECT_TRUE(server->Pactl({"info"})) << "the server did not survive";
}

} // namespace
