// Capture from a real (private) PulseAudio server, also one that stalls, refuses, restarts
// or changes its default.
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/SoundCard.h"
#include "capture/VoiceAnalyzer.h"
#include "analysis/VoiceConsumer.h"
#include "settings/AppSettings.h"

#include "CaptureTestSupport.h"
#include "support/PrivatePulse.h"
#include "support/StreamHog.h"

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
    const char* name; // also its description, the device name the analyzer lists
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

    // An analyzer on the private server whose reports reach it as the main window's would.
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
    analyzer->Live().AddListener(&consumer);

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

// A capture on a source of its own, fed with the vowel, for the tests of a misbehaving
// server; the source goes when the test ends.
class FaultTest : public PulseCaptureTest {
protected:
    void SetUp() override
    {
        PulseCaptureTest::SetUp();
        if (IsSkipped())
            return;
        AddSource("SgMicFault");
    }

    void TearDown() override
    {
        analyzer.reset();
        feeders.clear();
        if (server)
            for (int module : modules)
                server->UnloadModule(module);
    }

    void AddSource(const std::string& name)
    {
        std::string fifo;
        const int module = server->LoadPipeSource(name, 11025, 1, &fifo);
        ASSERT_GE(module, 0);
        modules.push_back(module);
        feeders.push_back(std::make_unique<PipeFeeder>(fifo, 11025, 1, VowelGenerator(11025, 1)));
        feeders.back()->Start();
    }

    // An analyzer capturing from `name` with its reports arriving.
    ::testing::AssertionResult Capture(const std::string& name)
    {
        if (!analyzer)
            analyzer = MakeAnalyzer(false);
        const int id = IdOf(*analyzer, name);
        if (id < 0)
            return ::testing::AssertionFailure() << name << " is not listed";
        if (const QString text = Open(*analyzer, id); !text.isEmpty())
            return ::testing::AssertionFailure() << "open: " << text.toStdString();
        if (!ReportsFlow())
            return ::testing::AssertionFailure() << "no reports";
        return ::testing::AssertionSuccess();
    }

    // The capture stopped by itself with `code`, which the report window heard of too.
    ::testing::AssertionResult StoppedWith(int code)
    {
        if (!WaitUntil([&] { return analyzer->Card() && !analyzer->Card()->Started(); }, 5000))
            return ::testing::AssertionFailure() << "the capture did not stop";
        if (analyzer->LastError() != code)
            return ::testing::AssertionFailure() << "stopped with " << analyzer->LastError() << " ("
                                                 << analyzer->LastErrorText().toStdString() << "), not " << code;
        if (!WaitUntil([&] { return !recorder.stopCodes.empty() && recorder.stopCodes.back() == code; }, 2000))
            return ::testing::AssertionFailure() << "the report window did not hear of the stop";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<VoiceAnalyzer> analyzer;
    std::vector<int> modules;
    std::vector<std::unique_ptr<PipeFeeder>> feeders;
};

// The server stopped for 10 s while a card captures and while a new connection starts:
// the event loop keeps turning, "Reset sound card" and a start-up open end with their
// time-limit texts, and once the server runs again the same card records after a reset.
TEST_F(FaultTest, AStalledServerNeverHoldsUpTheUserInterface)
{
    ASSERT_TRUE(Capture("SgMicFault"));
    VoiceAnalyzer starting(nullptr, MakePulseCaptureBackend());
    Settings().SoundCardName = "SgMicFault";

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    tick.start(20);

    ASSERT_TRUE(server->Freeze());
    auto reset = std::make_shared<std::optional<CaptureOutcome>>();
    auto startUp = std::make_shared<std::optional<CaptureOutcome>>();
    analyzer->ReopenDevice([reset](const CaptureOutcome& o) { *reset = o; });
    starting.OpenFromSettings([startUp](const CaptureOutcome& o) { *startUp = o; });
    EXPECT_TRUE(WaitUntil([&] { return reset->has_value() && startUp->has_value(); }, 9000));
    WaitUntil([&] { return clock.elapsed() >= 10000; }, 10000);
    const qint64 gapWhileFrozen = longestGap;
    ASSERT_TRUE(server->Thaw());

    ASSERT_TRUE(reset->has_value());
    EXPECT_EQ((*reset)->code, CaptureStartTimedOut);
    EXPECT_EQ((*reset)->text, CaptureErrorText(CaptureStartTimedOut));
    ASSERT_TRUE(startUp->has_value());
    EXPECT_EQ((*startUp)->code, CaptureServerTimedOut);
    EXPECT_EQ(Settings().SoundCardName, "SgMicFault") << "a server that did not answer is no reason to forget the card";
    EXPECT_LT(gapWhileFrozen, 1500) << "the event loop stood still while the server was stopped";

    // The open that timed out left no card; the user chooses the card again.
    EXPECT_EQ(analyzer->Card(), nullptr);
    EXPECT_TRUE(Capture("SgMicFault"));
}

// A microphone plugged in while the program runs is listed at the end, where the ids of the
// devices listed before stay, and it records.
TEST_F(FaultTest, AnArrivingDeviceIsListedAtTheEnd)
{
    analyzer = MakeAnalyzer(false);
    ASSERT_GE(IdOf(*analyzer, "SgMicFault"), 0);
    const std::vector<std::string> before = analyzer->GetDeviceNames();
    AddSource("SgMicPlugged");
    const int id = IdOf(*analyzer, "SgMicPlugged");
    ASSERT_EQ(id, static_cast<int>(before.size()));
    const std::vector<std::string> after = analyzer->GetDeviceNames();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_TRUE(Capture("SgMicPlugged"));
}

// A source that already carries as many recordings as the server allows refuses one more
// with a text that says so; once one is free the card opens.
TEST_F(FaultTest, ASourceWithNoRoomLeftRefusesWithItsText)
{
    StreamHog hog;
    ASSERT_EQ(hog.Fill("SgMicFault", 256), 256) << hog.LastError();
    analyzer = MakeAnalyzer(false);
    const int id = IdOf(*analyzer, "SgMicFault");
    ASSERT_GE(id, 0);
    EXPECT_EQ(Open(*analyzer, id), CaptureErrorText(CaptureTooManyStreams));
    EXPECT_EQ(analyzer->Card(), nullptr);
    hog.Release();
    EXPECT_TRUE(Capture("SgMicFault"));
}

// Failures of the server while a card captures: each stops the capture with its own code,
// and "Reset sound card" records again once the cause is gone.
TEST_F(FaultTest, AStreamKilledOnTheServerIsTold)
{
    ASSERT_TRUE(Capture("SgMicFault"));
    ASSERT_TRUE(server->KillSourceOutputs("SgMicFault"));
    EXPECT_TRUE(StoppedWith(CaptureStreamKilled));
    EXPECT_EQ(Reopen(*analyzer), QString());
    EXPECT_TRUE(ReportsFlow());
}

TEST_F(FaultTest, ASuspendedSourceIsTold)
{
    ASSERT_TRUE(Capture("SgMicFault"));
    ASSERT_TRUE(server->SuspendSource("SgMicFault", true));
    EXPECT_TRUE(StoppedWith(CaptureSuspended));
    ASSERT_TRUE(server->SuspendSource("SgMicFault", false));
    EXPECT_EQ(Reopen(*analyzer), QString());
    EXPECT_TRUE(ReportsFlow());
}

// Auto-select records from the server's default source and moves with it; a named card
// stays on its device whatever the default.
TEST_F(FaultTest, AutoSelectFollowsTheDefaultAndANamedCardStays)
{
    AddSource("SgMicOther");
    ASSERT_TRUE(server->SetDefaultSource("SgMicFault"));
    analyzer = MakeAnalyzer(false);
    ASSERT_EQ(Open(*analyzer, -1), QString());
    EXPECT_TRUE(WaitUntil([&] { return server->CountSourceOutputs("SgMicFault") == 1; }, 5000));
    EXPECT_EQ(server->CountSourceOutputs("SgMicOther"), 0);

    ASSERT_TRUE(server->SetDefaultSource("SgMicOther"));
    EXPECT_TRUE(WaitUntil([&] {
        return server->CountSourceOutputs("SgMicOther") == 1 && server->CountSourceOutputs("SgMicFault") == 0;
    }, 5000)) << "the capture did not follow the default source";
    EXPECT_TRUE(ReportsFlow());
    EXPECT_EQ(analyzer->LastError(), CaptureOk);

    const int named = IdOf(*analyzer, "SgMicFault");
    ASSERT_GE(named, 0);
    ASSERT_EQ(Open(*analyzer, named), QString());
    ASSERT_TRUE(server->SetDefaultSource("SgMicFault"));
    ASSERT_TRUE(server->SetDefaultSource("SgMicOther"));
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(server->CountSourceOutputs("SgMicFault"), 1) << "the named card was moved";
    EXPECT_EQ(server->CountSourceOutputs("SgMicOther"), 0);
    EXPECT_TRUE(ReportsFlow());
    EXPECT_EQ(analyzer->LastError(), CaptureOk);
}

// The server killed and started again: the card's capture stops with the lost connection,
// and a reset connects anew and records from the same device.
TEST(ServerRestart, IsToldAndResetRecovers)
{
    PrivatePulseServer own;
    std::string error;
    if (!own.Start(&error))
        GTEST_SKIP() << "no private PulseAudio server: " << error;
    own.ExportEnvironment();
    EnsureApplication();
    Settings() = AppSettings();
    Settings().ViewArea = DefaultViewArea;
    std::string fifo;
    ASSERT_GE(own.LoadPipeSource("SgMicRestart", 11025, 1, &fifo), 0);
    PipeFeeder feeder(fifo, 11025, 1, VowelGenerator(11025, 1));
    feeder.Start();

    ReportRecorder recorder;
    {
        VoiceAnalyzer analyzer(&recorder, MakePulseCaptureBackend());
        recorder.forwardReport = [&](const BufferFilledEvent& e) { analyzer.OnBufferReport(e); };
        int id = -3;
        ASSERT_TRUE(WaitUntil([&] {
            const auto& names = analyzer.GetDeviceNames();
            const auto it = std::find(names.begin(), names.end(), "SgMicRestart");
            id = it == names.end() ? -3 : static_cast<int>(it - names.begin());
            return id >= 0;
        }, 5000));
        ASSERT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.OpenDevice(id, done); }).text, QString());
        ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() >= 3; }, 5000));

        ASSERT_TRUE(own.Restart(&error)) << error;
        ASSERT_TRUE(WaitUntil([&] { return !analyzer.Card()->Started(); }, 5000)) << "the capture did not stop";
        EXPECT_EQ(analyzer.LastError(), CaptureServerGone);

        ASSERT_GE(own.LoadPipeSource("SgMicRestart", 11025, 1, &fifo), 0);
        const size_t before = recorder.positions.size();
        EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.ReopenDevice(done); }).text, QString());
        EXPECT_TRUE(WaitUntil([&] { return recorder.positions.size() >= before + 3; }, 5000));

        // The same for Auto-select, opened again after another restart.
        ASSERT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.OpenDevice(-1, done); }).text, QString());
        ASSERT_TRUE(own.Restart(&error)) << error;
        ASSERT_TRUE(WaitUntil([&] { return !analyzer.Card()->Started(); }, 5000));
        EXPECT_EQ(analyzer.LastError(), CaptureServerGone);
        ASSERT_GE(own.LoadPipeSource("SgMicRestart", 11025, 1, &fifo), 0);
        const size_t again = recorder.positions.size();
        EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer.ReopenDevice(done); }).text, QString());
        EXPECT_TRUE(WaitUntil([&] { return recorder.positions.size() >= again + 3; }, 5000));
        recorder.forwardReport = nullptr;
    }
    feeder.Stop();
    own.Stop();
    if (PulseEnvironment::server)
        PulseEnvironment::server->ExportEnvironment();
}

} // namespace
