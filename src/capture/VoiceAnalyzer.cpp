#include "capture/VoiceAnalyzer.h"

#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/CaptureEvents.h"
#include "capture/ReasonText.h"
#include "capture/RecordingSource.h"
#include "capture/SoundCard.h"
#include "decode/SoundDecoder.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>


namespace {

constexpr int BufferBytes = BufferSamples * 2;
constexpr int QueueDepth = 4;
// Buffers that may follow a report before the writer reaches its frame again.
constexpr int ReportLifetime = 8;
constexpr int ErrorTextChars = 255;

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

// The analyzer's own receiver of the capture thread's reports, on the user-interface thread;
// a report still queued when it goes is dropped with it.
class ReportReceiver final : public QObject {
public:
    explicit ReportReceiver(VoiceAnalyzer& analyzer) : analyzer(analyzer) {}
    bool event(QEvent* e) override
    {
        if (e->type() != BufferFilledEvent::EventType)
            return QObject::event(e);
        analyzer.OnBufferReport(*static_cast<BufferFilledEvent*>(e));
        return true;
    }

private:
    VoiceAnalyzer& analyzer;
};

} // namespace

bool CaptureOutcome::Superseded() const
{
    return code == CaptureSuperseded;
}

VoiceAnalyzer::VoiceAnalyzer(std::unique_ptr<CaptureBackend> b) : VoiceAnalyzer(nullptr, std::move(b)) {}

VoiceAnalyzer::VoiceAnalyzer(QObject* watcher, std::unique_ptr<CaptureBackend> b)
    : backend(b ? std::move(b) : SoundServerBackend()),
      ownReports(watcher ? nullptr : std::make_unique<ReportReceiver>(*this)),
      reportTarget(watcher ? watcher : ownReports.get()), transport(backend->Loop())
{
    for (int i = 0; i < RingBuffers; ++i)
        ringBuffers[i] = ring.data() + BufferSamples * i;
}

VoiceAnalyzer::~VoiceAnalyzer()
{
    pendingListener = nullptr;
    transport.SetListener(nullptr);
    pending.reset();
    CancelOpening();
    CloseDevice();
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
    return SetErrorText(CaptureErrorMessage(code));
}

CaptureOutcome VoiceAnalyzer::Failure(int code)
{
    return {code, SetErrorCode(code)};
}

CaptureOutcome VoiceAnalyzer::Failure(const char* text)
{
    return {CaptureFailed, SetErrorText(QCoreApplication::translate("VoiceAnalyzer", text))};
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
    AnswerAll(TakePending(), {CaptureSuperseded, CaptureErrorMessage(CaptureSuperseded)});
}

void VoiceAnalyzer::OpenDevice(int id, CaptureOutcomeHandler done)
{
    // The microphone behind a recording is already chosen; another one replaces the recording.
    if (transport.Active() && id == micDevice) {
        Answer(std::move(done), {});
        return;
    }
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
    CancelOpening();
    EndRecording();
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
    opened->SetReportWindow(reportTarget);
    card = std::move(opened);
    StartCard({0, RequestKind::Open, id, fromSettings, std::move(nameOnSuccess), std::move(handlers)},
              &VoiceAnalyzer::OnStarted);
}

void VoiceAnalyzer::StartCard(Request request, void (VoiceAnalyzer::*started)(uint64_t serial, int code))
{
    const uint64_t serial = ++nextSerial;
    request.serial = serial;
    SetPending(std::move(request));
    const int code = card->Start(ringBuffers.data(), RingBuffers, BufferBytes, QueueDepth,
                                 [this, serial, started](int outcome) { (this->*started)(serial, outcome); });
    if (code != CaptureOk)
        (this->*started)(serial, code);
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
    // A recording still being decoded stays wanted: it takes over from this microphone.
    Supersede();
    EndRecording();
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
    // The microphone is re-opened when the recording closes.
    if (transport.Active()) {
        Answer(std::move(done), {});
        return;
    }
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
    EndRecording();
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
    rememberedDevice = transport.Active() ? micDevice : card ? card->DeviceId() : NoDevice;
}

void VoiceAnalyzer::RestoreDevice(CaptureOutcomeHandler done)
{
    if (transport.Active() && rememberedDevice == micDevice) {
        Answer(std::move(done), {});
        return;
    }
    if (rememberedDevice == NoDevice) {
        const QString text = CloseDevice();
        Answer(std::move(done), text.isEmpty() ? CaptureOutcome{} : CaptureOutcome{CaptureFailed, text});
        return;
    }
    OpenDevice(rememberedDevice, std::move(done));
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
    if (microphoneTap && card && card->DeviceId() != RecordingDevice)
        microphoneTap(Ring() + ringPosition * BufferSamples, BufferSamples);
    live.Deliver(ringPosition);
    if (card && reportNumber > 0)
        card->MarkConsumed(reportNumber);
    if (card && card->DeviceId() == RecordingDevice && reportNumber > 0 && !pending)
        transport.OnReport(reportNumber);
}

int VoiceAnalyzer::LastError() const
{
    return card ? card->LastError() : CaptureOk;
}

QString VoiceAnalyzer::LastErrorText() const
{
    const int code = LastError();
    return code == CaptureOk ? QString() : CaptureErrorMessage(code);
}

namespace {

QString RecordingFailure(const QString& path, const std::string& reason)
{
    return QCoreApplication::translate("VoiceAnalyzer", "Cannot open the recording \"%1\": %2.")
        .arg(QFileInfo(path).fileName(), ReasonText(reason));
}

} // namespace

void VoiceAnalyzer::OpenRecording(const QString& path, CaptureOutcomeHandler done, bool play)
{
    CancelOpening();
    const uint64_t serial = ++nextSerial;
    const bool decoding = transport.Decode(
        path, [this, serial, path, play](std::shared_ptr<const DecodedSound> sound, const std::string& reason) {
            OnDecoded(serial, std::move(sound), reason, path, play);
        });
    if (!decoding) {
        Answer(std::move(done), {CaptureThreadFailed, SetErrorText(RecordingFailure(path, CaptureErrorText(CaptureThreadFailed)))});
        return;
    }
    openingSerial = serial;
    openingDone = std::move(done);
}

void VoiceAnalyzer::CancelOpening()
{
    if (!openingSerial)
        return;
    openingSerial = 0;
    transport.CancelDecode();
    Answer(std::exchange(openingDone, {}), {CaptureSuperseded, CaptureErrorMessage(CaptureSuperseded)});
}

void VoiceAnalyzer::OnDecoded(uint64_t serial, std::shared_ptr<const DecodedSound> sound, const std::string& reason,
                              const QString& path, bool play)
{
    if (serial != openingSerial)
        return;
    openingSerial = 0;
    CaptureOutcomeHandler done = std::exchange(openingDone, {});
    if (!sound) {
        Answer(std::move(done), {CaptureFailed, SetErrorText(RecordingFailure(path, reason))});
        return;
    }

    // The microphone to return to: the one open or being opened (unknown while the device
    // list is awaited: the settings choose it then).
    if (!transport.Active()) {
        micDevice = NoDevice;
        if (pending && pending->kind == RequestKind::Open)
            micDevice = pending->deviceId;
        else if (!pending && card)
            micDevice = card->DeviceId();
    }
    Supersede();
    EndRecording(false);
    if (card) {
        card->Close();
        card.reset();
    }
    std::vector<CaptureOutcomeHandler> handlers;
    if (done)
        handlers.push_back(std::move(done));

    auto state = std::make_shared<RecordingState>();
    int code = state->wake.Valid() ? CaptureOk : CaptureThreadFailed;
    std::unique_ptr<CaptureSource> source;
    if (code == CaptureOk)
        source = backend->CreateRecordingSource(sound, state, play, transport.Speed(), &code);
    std::unique_ptr<SoundCard> opened;
    if (source)
        opened = SoundCard::Create(backend->Loop(), std::move(source), RecordingDevice, &code);
    if (!opened) {
        const CaptureOutcome outcome{code, SetErrorText(RecordingFailure(path, CaptureErrorText(code)))};
        AnswerAll(std::move(handlers), outcome);
        ReopenMicrophone({});
        return;
    }
    opened->SetReportWindow(reportTarget);
    card = std::move(opened);
    transport.Begin(std::move(state), std::move(sound), path, play);
    StartCard({0, RequestKind::Recording, RecordingDevice, false, std::nullopt, std::move(handlers)},
              &VoiceAnalyzer::OnRecordingStarted);
}

void VoiceAnalyzer::OnRecordingStarted(uint64_t serial, int code)
{
    if (!pending || pending->serial != serial)
        return;
    std::vector<CaptureOutcomeHandler> handlers = TakePending();
    if (code != CaptureOk) {
        const QString path = transport.Path();
        EndRecording(false);
        if (card) {
            card->Close();
            card.reset();
        }
        AnswerAll(std::move(handlers), {code, SetErrorText(RecordingFailure(path, CaptureErrorText(code)))});
        ReopenMicrophone({});
        return;
    }
    AnswerAll(std::move(handlers), {});
    transport.Started();
}

void VoiceAnalyzer::ReopenMicrophone(std::vector<CaptureOutcomeHandler> handlers)
{
    if (micDevice != NoDevice) {
        StartOpen(micDevice, std::move(handlers), false);
        return;
    }
    CaptureOutcomeHandler all = [handlers = std::move(handlers)](const CaptureOutcome& outcome) {
        for (const CaptureOutcomeHandler& h : handlers)
            if (h)
                h(outcome);
    };
    OpenFromSettings(std::move(all));
}

void VoiceAnalyzer::EndRecording(bool tell)
{
    if (!transport.Active())
        return;
    transport.End();
    if (pending && pending->kind == RequestKind::Recording)
        Supersede();
    if (tell)
        transport.TellClosed();
}

void VoiceAnalyzer::CloseRecording(CaptureOutcomeHandler done)
{
    CancelOpening();
    if (!transport.Active()) {
        Answer(std::move(done), {});
        return;
    }
    EndRecording();
    if (card) {
        card->Close();
        card.reset();
    }
    std::vector<CaptureOutcomeHandler> handlers;
    if (done)
        handlers.push_back(std::move(done));
    ReopenMicrophone(std::move(handlers));
}

QString VoiceAnalyzer::RecordingPath() const
{
    return RecordingOpen() ? transport.Path() : QString();
}

QString VoiceAnalyzer::RecordingName() const
{
    return RecordingOpen() ? QFileInfo(transport.Path()).fileName() : QString();
}
