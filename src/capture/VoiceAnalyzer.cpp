#include "capture/VoiceAnalyzer.h"

#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/CaptureEvents.h"
#include "capture/SoundCard.h"
#include "capture/VoiceConsumer.h"
#include "settings/AppSettings.h"

#include <QTimer>

namespace {

constexpr int BufferBytes = BufferSamples * 2;
constexpr int QueueDepth = 4;
// Buffers that may follow a report before the writer reaches its frame again.
constexpr int ReportLifetime = 8;
constexpr int ErrorTextChars = 255;

VoiceAnalyzer* instance = nullptr;

// Stands in when the sound server's client cannot even be set up: nothing to list, and
// every open fails with a text.
class UnavailableBackend final : public CaptureBackend {
public:
    class NoLoop final : public CaptureLoop {
    public:
        bool Post(std::function<void()>) override { return false; }
    };
    CaptureLoop& Loop() override { return loop; }
    std::vector<std::string> DeviceNames() override { return {}; }
    std::unique_ptr<CaptureSource> CreateSource(int, int* error) override
    {
        *error = CaptureThreadFailed;
        return nullptr;
    }

private:
    NoLoop loop;
};

std::unique_ptr<CaptureBackend> SoundServerBackend()
{
    std::unique_ptr<CaptureBackend> backend = MakePulseCaptureBackend();
    if (!backend)
        backend = std::make_unique<UnavailableBackend>();
    return backend;
}

} // namespace

bool CaptureOutcome::Superseded() const
{
    return code == CaptureSuperseded;
}

VoiceAnalyzer::VoiceAnalyzer(QObject* window, std::unique_ptr<CaptureBackend> b)
    : backend(b ? std::move(b) : SoundServerBackend()), reportWindow(window)
{
    for (int i = 0; i < RingBuffers; ++i)
        ringBuffers[i] = ring.data() + BufferSamples * i;
    if (!instance)
        instance = this;
}

VoiceAnalyzer::~VoiceAnalyzer()
{
    pendingListener = nullptr;
    pending.reset();
    CloseDevice();
    if (instance == this)
        instance = nullptr;
}

VoiceAnalyzer* VoiceAnalyzer::Instance()
{
    return instance;
}

const std::vector<std::string>& VoiceAnalyzer::GetDeviceNames()
{
    // The ids of devices once listed never change; devices that arrive later are added at
    // the end, until a device without a name has ended the list.
    if (!deviceListEnded && backend->DevicesKnown()) {
        const std::vector<std::string> names = backend->DeviceNames();
        for (size_t i = deviceNames.size(); i < names.size(); ++i) {
            if (names[i].empty()) {
                deviceListEnded = true;
                break;
            }
            deviceNames.push_back(names[i]);
        }
    }
    return deviceNames;
}

const QString& VoiceAnalyzer::SetErrorText(const QString& text)
{
    errorText = text.left(ErrorTextChars);
    return errorText;
}

const QString& VoiceAnalyzer::SetErrorCode(int code)
{
    return SetErrorText(QString::fromUtf8(CaptureErrorText(code)));
}

CaptureOutcome VoiceAnalyzer::Failure(int code)
{
    return {code, SetErrorCode(code)};
}

CaptureOutcome VoiceAnalyzer::Failure(const char* text)
{
    return {CaptureFailed, SetErrorText(QString::fromUtf8(text))};
}

void VoiceAnalyzer::Answer(CaptureOutcomeHandler done, CaptureOutcome outcome)
{
    if (done)
        QTimer::singleShot(0, &answers, [done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
}

void VoiceAnalyzer::AnswerAll(std::vector<CaptureOutcomeHandler> handlers, const CaptureOutcome& outcome)
{
    for (CaptureOutcomeHandler& done : handlers)
        Answer(std::move(done), outcome);
}

void VoiceAnalyzer::SetPending(Request request)
{
    const bool was = pending.has_value();
    pending = std::move(request);
    if (!was && pendingListener)
        pendingListener(true);
}

std::vector<CaptureOutcomeHandler> VoiceAnalyzer::TakePending()
{
    if (!pending)
        return {};
    std::vector<CaptureOutcomeHandler> handlers = std::move(pending->handlers);
    pending.reset();
    if (pendingListener)
        pendingListener(false);
    return handlers;
}

void VoiceAnalyzer::Supersede()
{
    AnswerAll(TakePending(), {CaptureSuperseded, QString::fromUtf8(CaptureErrorText(CaptureSuperseded))});
}

void VoiceAnalyzer::OpenDevice(int id, CaptureOutcomeHandler done)
{
    if (pending && pending->kind == RequestKind::Open && pending->deviceId == id) {
        if (done)
            pending->handlers.push_back(std::move(done));
        return;
    }
    if (!pending && card && card->DeviceId() == id) {
        Answer(std::move(done), {});
        return;
    }
    Supersede();
    std::vector<CaptureOutcomeHandler> handlers;
    if (done)
        handlers.push_back(std::move(done));
    StartOpen(id, std::move(handlers), false);
}

void VoiceAnalyzer::StartOpen(int id, std::vector<CaptureOutcomeHandler> handlers, bool fromSettings,
                              std::optional<std::string> nameOnSuccess)
{
    if (card) {
        card->Close();
        card.reset();
    }
    const auto fail = [&](int code) {
        if (fromSettings)
            Settings().SoundCardName.clear();
        const CaptureOutcome outcome = Failure(code != CaptureOk ? code : CaptureFailed);
        AnswerAll(std::move(handlers), outcome);
    };
    int code = CaptureOk;
    std::unique_ptr<CaptureSource> source = backend->CreateSource(id, &code);
    if (!source)
        return fail(code);
    std::unique_ptr<SoundCard> opened = SoundCard::Create(backend->Loop(), std::move(source), id, &code);
    if (!opened)
        return fail(code);
    opened->SetReportWindow(reportWindow);
    card = std::move(opened);
    const uint64_t serial = ++nextSerial;
    SetPending({serial, RequestKind::Open, id, fromSettings, std::move(nameOnSuccess), std::move(handlers)});
    code = card->Start(ringBuffers.data(), RingBuffers, BufferBytes, QueueDepth,
                       [this, serial](int outcome) { OnStarted(serial, outcome); });
    if (code != CaptureOk)
        OnStarted(serial, code);
}

void VoiceAnalyzer::OnStarted(uint64_t serial, int code)
{
    if (!pending || pending->serial != serial)
        return;
    const bool fromSettings = pending->fromSettings;
    const std::optional<std::string> nameOnSuccess = pending->nameOnSuccess;
    std::vector<CaptureOutcomeHandler> handlers = TakePending();
    CaptureOutcome outcome;
    if (code != CaptureOk) {
        if (card) {
            card->Close();
            card.reset();
        }
        if (fromSettings)
            Settings().SoundCardName.clear();
        outcome = Failure(code);
    } else if (nameOnSuccess) {
        Settings().SoundCardName = *nameOnSuccess;
    }
    AnswerAll(std::move(handlers), outcome);
}

void VoiceAnalyzer::OpenFromSettings(CaptureOutcomeHandler done)
{
    Supersede();
    std::vector<CaptureOutcomeHandler> handlers;
    if (done)
        handlers.push_back(std::move(done));
    if (backend->DevicesKnown()) {
        SelectFromSettings(std::move(handlers));
        return;
    }
    const uint64_t serial = ++nextSerial;
    SetPending({serial, RequestKind::DeviceList, NoDevice, true, std::nullopt, std::move(handlers)});
    backend->WhenDevicesKnown([this, serial] { ContinueFromSettings(serial); });
    QTimer::singleShot(DeviceListTimeoutMs, &answers, [this, serial] { ContinueFromSettings(serial); });
}

void VoiceAnalyzer::ContinueFromSettings(uint64_t serial)
{
    if (!pending || pending->serial != serial || pending->kind != RequestKind::DeviceList)
        return;
    std::vector<CaptureOutcomeHandler> handlers = TakePending();
    if (!backend->DevicesKnown()) {
        // The server did not answer: the stored choice stays for a later start.
        const CaptureOutcome outcome = Failure(CaptureServerTimedOut);
        AnswerAll(std::move(handlers), outcome);
        return;
    }
    SelectFromSettings(std::move(handlers));
}

void VoiceAnalyzer::SelectFromSettings(std::vector<CaptureOutcomeHandler> handlers)
{
    const std::vector<std::string>& names = GetDeviceNames();
    std::string& stored = Settings().SoundCardName;
    int id = NoDevice;
    if (stored == AutoSelectName) {
        id = -1;
    } else if (!stored.empty()) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == stored) {
                id = static_cast<int>(i);
                break;
            }
        }
    }
    if (id == NoDevice) {
        if (names.empty()) {
            // Nothing could be listed (no server, or no device plugged in yet): a passing
            // state, not the user's choice, so the stored card stays.
            const int reason = backend->ListFailure();
            const CaptureOutcome outcome = reason != CaptureOk ? Failure(reason) : Failure(NoDeviceText);
            AnswerAll(std::move(handlers), outcome);
            return;
        }
        stored.clear();
        StartOpen(0, std::move(handlers), true, FitSoundCardName(names.front()));
        return;
    }
    StartOpen(id, std::move(handlers), true);
}

void VoiceAnalyzer::ReopenDevice(CaptureOutcomeHandler done)
{
    // The device being opened is what a re-open would open again.
    if (pending && pending->kind == RequestKind::Open) {
        if (done)
            pending->handlers.push_back(std::move(done));
        return;
    }
    if (!card) {
        Answer(std::move(done), Failure(NoCardText));
        return;
    }
    const int id = card->DeviceId();
    CloseDevice();
    std::vector<CaptureOutcomeHandler> handlers;
    if (done)
        handlers.push_back(std::move(done));
    StartOpen(id, std::move(handlers), false);
}

QString VoiceAnalyzer::CloseDevice()
{
    Supersede();
    if (!card)
        return {};
    const int code = card->Close();
    card.reset();
    if (code != CaptureOk)
        return SetErrorCode(code);
    return {};
}

void VoiceAnalyzer::RememberDevice()
{
    rememberedDevice = card ? card->DeviceId() : NoDevice;
}

void VoiceAnalyzer::RestoreDevice(CaptureOutcomeHandler done)
{
    if (rememberedDevice == NoDevice) {
        const QString text = CloseDevice();
        Answer(std::move(done), text.isEmpty() ? CaptureOutcome{} : CaptureOutcome{CaptureFailed, text});
        return;
    }
    OpenDevice(rememberedDevice, std::move(done));
}

void VoiceAnalyzer::SetConsumer(int mode, VoiceConsumer* c)
{
    consumerMode = mode;
    consumer = c;
}

void VoiceAnalyzer::OnBufferReport(const BufferFilledEvent& report)
{
    if (report.card && report.card != card.get())
        return;
    if (report.reportNumber == 0) {
        OnBufferReport(report.ringPosition);
        return;
    }
    if (!card || report.ringPosition < 0 || report.ringPosition >= RingBuffers)
        return;
    // Reading the count orders the writer's samples before our reads of them.
    const uint32_t reported = card->Reported();
    if (report.reportNumber > reported || reported - report.reportNumber >= ReportLifetime)
        return;
    Dispatch(report.ringPosition, report.reportNumber);
}

void VoiceAnalyzer::OnBufferReport(int ringPosition)
{
    if (ringPosition < 0 || ringPosition >= RingBuffers)
        return;
    uint32_t reportNumber = 0;
    if (card) {
        const uint32_t reported = card->Reported();
        if (reported == 0)
            return; // from a card closed since; this card has not filled that buffer
        const int newest = static_cast<int>((reported - 1) % RingBuffers);
        const int later = (newest - ringPosition + RingBuffers) % RingBuffers;
        if (later >= ReportLifetime)
            return;
        reportNumber = reported - static_cast<uint32_t>(later);
    }
    Dispatch(ringPosition, reportNumber);
}

void VoiceAnalyzer::Dispatch(int ringPosition, uint32_t reportNumber)
{
    switch (consumerMode) {
    case ConsumerAnalysis:
        if (AnalyseFrame(ringPosition) && consumer)
            consumer->OnVoiceResult(result);
        break;
    case ConsumerScope:
        if (consumer)
            consumer->OnScopeBuffer(ringPosition);
        break;
    default:
        break;
    }
    if (card && reportNumber > 0)
        card->MarkConsumed(reportNumber);
}

bool VoiceAnalyzer::AnalyseFrame(int bufferIndex)
{
    // Read at every frame, as the view area is: the settings and the analysis share the
    // user-interface thread, so a change made by the settings dialog reaches the next frame.
    const AppSettings& settings = Settings();
    // Setting the method forgets the precise method's tracks: only on a change.
    if (engine.Method() != settings.Method)
        engine.SetMethod(settings.Method);
    const bool ready = engine.AnalyseFrame(ring.data(), bufferIndex, settings.ViewArea);
    result = engine.Result();
    return ready;
}

int VoiceAnalyzer::LastError() const
{
    return card ? card->LastError() : CaptureOk;
}

QString VoiceAnalyzer::LastErrorText() const
{
    const int code = LastError();
    return code == CaptureOk ? QString() : QString::fromUtf8(CaptureErrorText(code));
}
