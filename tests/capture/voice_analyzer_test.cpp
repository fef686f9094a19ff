// Device selection, opening, recovery and report dispatch of VoiceAnalyzer, over a
// scripted audio system.
#include "messages/Messages.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/SoundCard.h"
#include "capture/RecordingSource.h"
#include "capture/VoiceAnalyzer.h"
#include "ui/ReopenSoundCard.h"
#include "analysis/VoiceConsumer.h"
#include "settings/AppSettings.h"

#include "CaptureTestSupport.h"
#include "ScriptedSource.h"
#include "support/RecordingPresenter.h"
#include "support/TaskThreadLoop.h"
#include "support/WavFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace {

using Step = ScriptedSource::Step;

// Devices by name; each opened source plays `script` at once.
class FakeBackend final : public CaptureBackend {
public:
    std::vector<std::string> names;
    std::map<int, int> createErrors; // device id -> error when making its source
    std::map<int, int> startErrors;  // device id -> error when the source starts
    std::set<int> silent;            // device ids whose sources never answer the start
    std::vector<Step> script;
    std::vector<int> opened;         // ids, in order of the sources made
    ScriptedSource* last = nullptr; // until its card is closed
    std::shared_ptr<std::atomic<int>> stops = std::make_shared<std::atomic<int>>(0); // of every source
    bool known = true;               // the device list has arrived
    std::vector<std::function<void()>> whenKnown;

    CaptureLoop& Loop() override { return loop; }
    bool DevicesKnown() override { return known; }
    void WhenDevicesKnown(std::function<void()> done) override { whenKnown.push_back(std::move(done)); }
    void ListArrives()
    {
        known = true;
        for (auto& done : std::exchange(whenKnown, {}))
            done();
    }
    std::vector<std::string> DeviceNames() override { return names; }

    std::unique_ptr<CaptureSource> CreateSource(int id, int* error) override
    {
        if (auto it = createErrors.find(id); it != createErrors.end()) {
            *error = it->second;
            return nullptr;
        }
        const auto start = startErrors.find(id);
        auto source = std::make_unique<ScriptedSource>(script, true,
                                                       start == startErrors.end() ? 0 : start->second);
        source->answers = silent.count(id) == 0;
        source->stopCounter = stops;
        last = source.get();
        opened.push_back(id);
        *error = CaptureOk;
        return source;
    }

    // A recording's source that starts at once and finds its output unusable straight
    // away; recordingError instead makes none.
    int recordingError = CaptureOk;
    class SilentRecording final : public CaptureSource {
    public:
        explicit SilentRecording(std::shared_ptr<RecordingState> s) : state(std::move(s)) {}
        int Start(CaptureSink& sink) override
        {
            sink.OnSourceReady();
            {
                std::lock_guard lock(state->textMutex);
                state->silentText = "no output";
            }
            state->silent.store(true, std::memory_order_release);
            state->wake.Signal();
            return CaptureOk;
        }
        void Stop() override {}
        std::shared_ptr<RecordingState> state;
    };
    std::unique_ptr<CaptureSource> CreateRecordingSource(std::shared_ptr<const DecodedSound>,
                                                         std::shared_ptr<RecordingState> state, bool, double,
                                                         int* error) override
    {
        *error = recordingError;
        if (recordingError != CaptureOk)
            return nullptr;
        return std::make_unique<SilentRecording>(std::move(state));
    }

    TaskThreadLoop loop;
};

struct RecordingConsumer final : VoiceConsumer {
    std::vector<VoiceResult> results;
    std::vector<int> scopePositions;
    void OnVoiceResult(const VoiceResult& r) override { results.push_back(r); }
    void OnScopeBuffer(int p) override { scopePositions.push_back(p); }
};

class VoiceAnalyzerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override
    {
        Settings() = AppSettings();
        Settings().ViewArea = DefaultViewArea;
        SetMessagePresenter(&presenter);
        auto owned = std::make_unique<FakeBackend>();
        backend = owned.get();
        backend->names = {"Line In", "USB Headset", "Webcam"};
        analyzer = std::make_unique<VoiceAnalyzer>(&recorder, std::move(owned));
        recorder.forwardReport = [this](const BufferFilledEvent& e) { analyzer->OnBufferReport(e); };
    }

    void TearDown() override
    {
        analyzer.reset();
        SetMessagePresenter(nullptr);
    }

    int OpenId() const { return analyzer->Card() ? analyzer->Card()->DeviceId() : VoiceAnalyzer::NoDevice; }
    QString Open(int id) { return Await([&](CaptureOutcomeHandler done) { analyzer->OpenDevice(id, done); }).text; }
    QString Reopen() { return Await([&](CaptureOutcomeHandler done) { analyzer->ReopenDevice(done); }).text; }
    QString Restore() { return Await([&](CaptureOutcomeHandler done) { analyzer->RestoreDevice(done); }).text; }
    // Until no request waits any more, for requests made without a handler.
    bool Settled() { return WaitUntil([&] { return !analyzer->RequestPending(); }, 8000); }

    RecordingPresenter presenter;
    ReportRecorder recorder;
    FakeBackend* backend = nullptr;
    std::unique_ptr<VoiceAnalyzer> analyzer;
};

TEST_F(VoiceAnalyzerTest, OpenFromSettingsChoosesTheDeviceAndKeepsTheStoredName)
{
    struct Case {
        const char* name;
        std::vector<std::string> devices;
        std::string stored;
        std::map<int, int> createErrors;
        int expectId;              // NoDevice: nothing open
        std::string expectStored;
        QString expectText;        // empty: success
    };
    const QString noDevice = QString::fromUtf8(VoiceAnalyzer::NoDeviceText);
    const Case cases[] = {
        {"no capture device keeps the stored card", {}, "Line In", {}, VoiceAnalyzer::NoDevice, "Line In", noDevice},
        {"the second device by name", {"A", "B", "C"}, "B", {}, 1, "B", {}},
        {"a removed device falls back to the first", {"A", "B"}, "Gone", {}, 0, "A", {}},
        {"no stored name opens the first", {"A", "B"}, "", {}, 0, "A", {}},
        {"names compare case-sensitively", {"A", "b"}, "B", {}, 0, "A", {}},
        {"the automatic choice", {"A"}, VoiceAnalyzer::AutoSelectName, {}, -1,
         VoiceAnalyzer::AutoSelectName, {}},
        {"a matching device that fails is not replaced", {"A", "B"}, "B", {{1, CaptureOpenFailed}},
         VoiceAnalyzer::NoDevice, "", CaptureErrorText(CaptureOpenFailed)},
        {"the first device failing keeps the name empty", {"A"}, "", {{0, CaptureBadFormat}},
         VoiceAnalyzer::NoDevice, "", CaptureErrorText(CaptureBadFormat)},
        {"a nameless device ends the list", {"A", "", "C"}, "C", {}, 0, "A", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<FakeBackend>();
        owned->names = c.devices;
        owned->createErrors = c.createErrors;
        VoiceAnalyzer a(nullptr, std::move(owned));
        Settings().SoundCardName = c.stored;
        EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { a.OpenFromSettings(done); }).text, c.expectText);
        EXPECT_EQ(a.Card() ? a.Card()->DeviceId() : VoiceAnalyzer::NoDevice, c.expectId);
        EXPECT_EQ(Settings().SoundCardName, c.expectStored);
        if (!c.expectText.isEmpty()) {
            EXPECT_EQ(a.ErrorText(), c.expectText);
        }
    }
}

// Ids never change within a run: a device that arrives comes at the end, and a nameless
// device ends the list for good.
TEST_F(VoiceAnalyzerTest, DeviceIdsStayAndANamelessDeviceEndsTheList)
{
    using Names = std::vector<std::string>;
    backend->names = {"A", "B"};
    EXPECT_EQ(analyzer->GetDeviceNames(), (Names{"A", "B"}));
    backend->names = {"A", "B", "C"};
    EXPECT_EQ(analyzer->GetDeviceNames(), (Names{"A", "B", "C"})) << "an arriving device is listed at the end";
    backend->names = {"X"};
    EXPECT_EQ(analyzer->GetDeviceNames(), (Names{"A", "B", "C"}));
    backend->names = {"A", "B", "C", "", "E"};
    EXPECT_EQ(analyzer->GetDeviceNames(), (Names{"A", "B", "C"}));
    backend->names = {"A", "B", "C", "", "E", "F"};
    EXPECT_EQ(analyzer->GetDeviceNames(), (Names{"A", "B", "C"}));
}

TEST_F(VoiceAnalyzerTest, OpeningTheOpenDeviceKeepsItsCaptureRunning)
{
    ASSERT_TRUE(Open(1).isEmpty());
    const SoundCard* card = analyzer->Card();
    EXPECT_TRUE(Open(1).isEmpty());
    EXPECT_EQ(analyzer->Card(), card);
    EXPECT_EQ(backend->opened, (std::vector<int>{1}));
    EXPECT_TRUE(card->Started());
}

TEST_F(VoiceAnalyzerTest, AFailedOpenLeavesNoCardAndTheOldOneClosed)
{
    ASSERT_TRUE(Open(0).isEmpty());
    backend->startErrors[2] = CaptureOpenFailed;
    EXPECT_EQ(Open(2), CaptureErrorText(CaptureOpenFailed));
    EXPECT_EQ(analyzer->Card(), nullptr);
    EXPECT_EQ(backend->opened, (std::vector<int>{0, 2}));
    // An id beyond the list is refused by the audio system with a text of its own.
    backend->createErrors[7] = CaptureBadDevice;
    EXPECT_EQ(Open(7), CaptureErrorText(CaptureBadDevice));
}

TEST_F(VoiceAnalyzerTest, ReopenAndRestore)
{
    EXPECT_EQ(Reopen(), VoiceAnalyzer::NoCardText);

    ASSERT_TRUE(Open(1).isEmpty());
    EXPECT_TRUE(Reopen().isEmpty());
    EXPECT_EQ(backend->opened, (std::vector<int>{1, 1})) << "a re-open makes a new card";
    EXPECT_EQ(OpenId(), 1);

    // Remembered "no card": restoring closes whatever was opened since.
    ASSERT_TRUE(analyzer->CloseDevice().isEmpty());
    analyzer->RememberDevice();
    EXPECT_EQ(analyzer->RememberedDevice(), VoiceAnalyzer::NoDevice);
    ASSERT_TRUE(Open(2).isEmpty());
    EXPECT_TRUE(Restore().isEmpty());
    EXPECT_EQ(analyzer->Card(), nullptr);

    // Remembered device 0: restoring after a switch opens it again.
    ASSERT_TRUE(Open(0).isEmpty());
    analyzer->RememberDevice();
    ASSERT_TRUE(Open(2).isEmpty());
    EXPECT_TRUE(Restore().isEmpty());
    EXPECT_EQ(OpenId(), 0);
}

// When capture fails by itself the card stays open but stopped with its error; "Reset
// sound card" opens the same device again, and a re-open that fails is shown, after which
// a further reset has no card to re-open.
TEST_F(VoiceAnalyzerTest, ReopenSoundCardRecoversFromACaptureFailure)
{
    backend->script = {{1212 * 2, 0}, {0, CaptureIoError}};
    ASSERT_TRUE(Open(1).isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !analyzer->Card()->Started(); }, 5000));
    EXPECT_EQ(analyzer->LastError(), CaptureIoError);
    EXPECT_EQ(analyzer->LastErrorText(), CaptureErrorText(CaptureIoError));

    backend->script = {{1212, 0}};
    ReopenSoundCard(nullptr, analyzer.get());
    ASSERT_TRUE(Settled());
    WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_EQ(OpenId(), 1);
    EXPECT_EQ(analyzer->LastError(), CaptureOk);

    backend->createErrors[1] = CaptureBadDevice;
    ReopenSoundCard(nullptr, analyzer.get());
    ASSERT_TRUE(WaitUntil([&] { return presenter.boxes.size() == 1; }, 5000));
    ReopenSoundCard(nullptr, analyzer.get());
    ASSERT_TRUE(WaitUntil([&] { return presenter.boxes.size() == 2; }, 5000));
    EXPECT_EQ(presenter.boxes[0].caption, "Error");
    EXPECT_EQ(presenter.boxes[0].style & MsgIconMask, unsigned{MsgIconError});
    EXPECT_EQ(presenter.boxes[0].text,
              QString("Failed to re-open sound card:\n") + CaptureErrorText(CaptureBadDevice));
    EXPECT_EQ(presenter.boxes[1].text, "Failed to re-open sound card:\nNo card was opened");
}

TEST_F(VoiceAnalyzerTest, ReopenSoundCardWithoutAnAnalyzerSucceeds)
{
    analyzer.reset();
    ReopenSoundCard(nullptr, nullptr);
    WaitUntil([] { return false; }, 50);
    EXPECT_TRUE(presenter.boxes.empty());
}

TEST_F(VoiceAnalyzerTest, ReportsGoToTheScopeElseTheListeners)
{
    RecordingConsumer consumer;
    backend->script = {{1212 * 2, 0}};

    ASSERT_TRUE(Open(0).isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() == 2; }, 5000));
    EXPECT_TRUE(consumer.results.empty());
    EXPECT_TRUE(consumer.scopePositions.empty());

    // A scope silences the listeners: only it hears, and nothing is analysed.
    RecordingConsumer silenced;
    analyzer->Live().AddListener(&silenced);
    analyzer->Live().AddScope(&consumer);
    ASSERT_TRUE(Reopen().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() == 4; }, 5000));
    EXPECT_TRUE(silenced.results.empty());
    analyzer->Live().Remove(&silenced);
    EXPECT_EQ(consumer.scopePositions, (std::vector<int>{0, 1}));
    EXPECT_TRUE(consumer.results.empty());
    EXPECT_EQ(analyzer->Live().Result(), VoiceResult{});

    analyzer->Live().Remove(&consumer);
    analyzer->Live().AddListener(&consumer);
    ASSERT_TRUE(Reopen().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() == 6; }, 5000));
    ASSERT_EQ(consumer.results.size(), 2u);
    EXPECT_EQ(consumer.results.back(), analyzer->Live().Result());
    EXPECT_GT(analyzer->Live().Result().level, 0) << "the scripted ramp is not silence";
}

// The method is read from the settings at every frame: as loaded at start-up, and as the
// settings dialog changes it while capture runs.
TEST_F(VoiceAnalyzerTest, TheChosenMethodReachesTheNextFrame)
{
    RecordingConsumer consumer;
    analyzer->Live().AddListener(&consumer);
    backend->script = {{1212 * 2, 0}};
    Settings().Method = AnalysisMethod::Precise;
    ASSERT_TRUE(Open(0).isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return consumer.results.size() == 2; }, 5000));
    EXPECT_EQ(analyzer->Live().Method(), AnalysisMethod::Precise);

    Settings().Method = AnalysisMethod::Standard;
    ASSERT_TRUE(Reopen().isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return consumer.results.size() == 4; }, 5000));
    EXPECT_EQ(analyzer->Live().Method(), AnalysisMethod::Standard);
}

// Ten buffers fill before the user-interface thread gets to the first report: the two
// oldest reports name frames the writer has since reached again, so they are dropped.
TEST_F(VoiceAnalyzerTest, ReportsOlderThanEightBuffersAreDropped)
{
    RecordingConsumer consumer;
    analyzer->Live().AddScope(&consumer);
    // The reports are handed on only once all ten buffers are written, as a user-interface
    // thread that was busy all that time would.
    recorder.forwardReport = nullptr;
    backend->script = {{1212 * 10, 0}};
    ASSERT_TRUE(Open(0).isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() == 10; }, 5000));
    for (size_t i = 0; i < recorder.positions.size(); ++i)
        analyzer->OnBufferReport(BufferFilledEvent(recorder.positions[i], analyzer->Card(), recorder.numbers[i]));
    EXPECT_EQ(consumer.scopePositions, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));

    // A position outside the ring is ignored.
    analyzer->OnBufferReport(12);
    analyzer->OnBufferReport(-1);
    EXPECT_EQ(consumer.scopePositions.size(), 8u);
}

// Requests overlap: one for the device being opened joins it, a different one supersedes
// it (whose handler hears so, and no message is due), and the pending state is told as it
// begins and ends.
TEST_F(VoiceAnalyzerTest, OverlappingRequestsJoinOrSupersede)
{
    std::vector<bool> pendingStates;
    analyzer->SetPendingListener([&](bool p) { pendingStates.push_back(p); });
    backend->silent = {0};
    auto first = std::make_shared<std::optional<CaptureOutcome>>();
    auto joined = std::make_shared<std::optional<CaptureOutcome>>();
    analyzer->OpenDevice(0, [first](const CaptureOutcome& o) { *first = o; });
    analyzer->OpenDevice(0, [joined](const CaptureOutcome& o) { *joined = o; });
    EXPECT_TRUE(analyzer->RequestPending());
    EXPECT_EQ(backend->opened, std::vector<int>{0}) << "a joining request must not open again";

    EXPECT_TRUE(Open(1).isEmpty());
    ASSERT_TRUE(first->has_value() && joined->has_value());
    EXPECT_TRUE((*first)->Superseded());
    EXPECT_TRUE((*joined)->Superseded());
    EXPECT_EQ(OpenId(), 1);
    EXPECT_FALSE(analyzer->RequestPending());
    ASSERT_FALSE(pendingStates.empty());
    EXPECT_TRUE(pendingStates.front());
    EXPECT_FALSE(pendingStates.back());

    // "Reset sound card" while a card opens waits for that open instead of starting over.
    backend->silent.clear();
    analyzer->CloseDevice();
    auto opening = std::make_shared<std::optional<CaptureOutcome>>();
    analyzer->OpenDevice(2, [opening](const CaptureOutcome& o) { *opening = o; });
    EXPECT_TRUE(Reopen().isEmpty());
    EXPECT_TRUE(opening->has_value() && (*opening)->Ok());
    EXPECT_EQ(backend->opened, (std::vector<int>{0, 1, 2}));
}

// A server that never answers an open: the request ends with the time-limit text and no
// card, and the window hears when the wait began and ended.
TEST_F(VoiceAnalyzerTest, AnOpenTheServerNeverAnswersEndsWithItsTimeLimit)
{
    backend->silent = {1};
    std::vector<bool> pendingStates;
    analyzer->SetPendingListener([&](bool p) { pendingStates.push_back(p); });
    const CaptureOutcome outcome =
        Await([&](CaptureOutcomeHandler done) { analyzer->OpenDevice(1, done); }, SoundCard::StartTimeoutMs + 3000);
    EXPECT_EQ(outcome.code, CaptureStartTimedOut);
    EXPECT_EQ(outcome.text, CaptureErrorText(CaptureStartTimedOut));
    EXPECT_EQ(analyzer->Card(), nullptr);
    EXPECT_EQ(pendingStates, (std::vector<bool>{true, false}));
    EXPECT_TRUE(WaitUntil([&] { return backend->stops->load() == 1; }, 2000)) << "the waiting source was not stopped";
}

// At start-up the device list may not have arrived: the stored card is chosen once it
// does; when it never does, the request ends with a text and the stored choice is kept.
TEST_F(VoiceAnalyzerTest, OpenFromSettingsWaitsForTheDeviceList)
{
    Settings().SoundCardName = "USB Headset";
    backend->known = false;
    auto outcome = std::make_shared<std::optional<CaptureOutcome>>();
    analyzer->OpenFromSettings([outcome](const CaptureOutcome& o) { *outcome = o; });
    EXPECT_TRUE(analyzer->RequestPending());
    WaitUntil([] { return false; }, 100);
    EXPECT_FALSE(outcome->has_value());
    EXPECT_TRUE(backend->opened.empty());
    backend->ListArrives();
    ASSERT_TRUE(WaitUntil([&] { return outcome->has_value(); }, 5000));
    EXPECT_TRUE((*outcome)->Ok());
    EXPECT_EQ(OpenId(), 1);
    EXPECT_EQ(Settings().SoundCardName, "USB Headset");

    analyzer->CloseDevice();
    backend->known = false;
    const CaptureOutcome late = Await([&](CaptureOutcomeHandler done) { analyzer->OpenFromSettings(done); },
                                      VoiceAnalyzer::DeviceListTimeoutMs + 3000);
    EXPECT_EQ(late.code, CaptureServerTimedOut);
    EXPECT_EQ(Settings().SoundCardName, "USB Headset");
    EXPECT_EQ(analyzer->Card(), nullptr);
}

// Lateness counts whole reports, not ring positions: a report 12 to 20 buffers late names
// the same position as a fresh one but is dropped; so is a report from another card.
TEST_F(VoiceAnalyzerTest, ReportsAreJudgedByTheirNumber)
{
    RecordingConsumer consumer;
    analyzer->Live().AddScope(&consumer);
    recorder.forwardReport = nullptr;
    backend->script = {{1212 * 25, 0}};
    ASSERT_TRUE(Open(0).isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return recorder.positions.size() == 25; }, 5000));
    const SoundCard* card = analyzer->Card();
    struct Case {
        const char* name;
        uint32_t late;
        bool delivered;
    };
    const Case cases[] = {
        {"the newest", 0, true}, {"seven late", 7, true}, {"eight late", 8, false},
        {"twelve late", 12, false}, {"twenty late", 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        consumer.scopePositions.clear();
        const uint32_t number = 25 - c.late;
        const int position = static_cast<int>((number - 1) % RingBuffers);
        analyzer->OnBufferReport(BufferFilledEvent(position, card, number));
        EXPECT_EQ(consumer.scopePositions.size(), c.delivered ? 1u : 0u);
    }
    consumer.scopePositions.clear();
    SoundCard* other = reinterpret_cast<SoundCard*>(0x10);
    analyzer->OnBufferReport(BufferFilledEvent(0, other, 25));
    EXPECT_TRUE(consumer.scopePositions.empty()) << "a report of another card was used";
}

// What the source tells at once reaches the listener after the open's own notices; a
// recording that cannot be started gives its reason and the microphone back.
TEST_F(VoiceAnalyzerTest, ARecordingIsToldInOrderAndAFailedOneGivesTheMicrophoneBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = QDir(folder.path()).filePath("take.wav").toStdString();
    ASSERT_TRUE(WriteWav(path, std::vector<int16_t>(11025, 100), 11025));
    std::vector<RecordingNotice::Kind> heard;
    analyzer->SetRecordingListener([&](const RecordingNotice& n) { heard.push_back(n.kind); });
    ASSERT_EQ(Open(1), QString());
    const auto openRecording = [&] {
        return Await([&](CaptureOutcomeHandler done) { analyzer->OpenRecording(QString::fromStdString(path), done); });
    };

    ASSERT_EQ(openRecording().text, QString());
    ASSERT_TRUE(WaitUntil([&] { return analyzer->RecordingSilent(); }, 3000));
    using Kind = RecordingNotice::Kind;
    EXPECT_EQ(heard, (std::vector<Kind>{Kind::Opened, Kind::Playing, Kind::NoOutput}));
    EXPECT_EQ(OpenId(), VoiceAnalyzer::RecordingDevice);
    EXPECT_EQ(Await([&](CaptureOutcomeHandler done) { analyzer->CloseRecording(done); }).text, QString());
    EXPECT_EQ(OpenId(), 1);

    backend->recordingError = CaptureThreadFailed;
    const CaptureOutcome failed = openRecording();
    EXPECT_EQ(failed.text, QStringLiteral("Cannot open the recording \"take.wav\": %1.")
                               .arg(QString::fromUtf8(CaptureErrorText(CaptureThreadFailed))));
    EXPECT_TRUE(Settled());
    EXPECT_FALSE(analyzer->RecordingOpen());
    EXPECT_EQ(OpenId(), 1);
}

// The listeners are told in the order they were added, each once; one removed while the
// others are told hears nothing more, and without listeners nothing is analysed.
TEST(LiveAnalysis, TellsEachListenerOnceInOrder)
{
    std::vector<int16_t> ring(RingSamples);
    for (int i = 0; i < RingSamples; ++i)
        ring[i] = static_cast<int16_t>(8000 * std::sin(i * 0.07));
    LiveAnalysis live(ring.data());
    live.Deliver(0);
    EXPECT_EQ(live.Result(), VoiceResult{});

    std::vector<int> told;
    struct Listener final : VoiceConsumer {
        std::function<void()> onResult;
        void OnVoiceResult(const VoiceResult&) override { onResult(); }
    } first, second, third;
    first.onResult = [&] { told.push_back(1); live.Remove(&third); };
    second.onResult = [&] { told.push_back(2); };
    third.onResult = [&] { told.push_back(3); };
    live.AddListener(&first);
    live.AddListener(&second);
    live.AddListener(&second);
    live.AddListener(&third);
    live.Deliver(0);
    EXPECT_EQ(told, (std::vector<int>{1, 2}));
    EXPECT_GT(live.Result().level, 0);
}

} // namespace
