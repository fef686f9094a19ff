#include "capture/VoiceAnalyzer.h"

#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/CaptureEvents.h"
#include "capture/ReasonText.h"
#include "capture/RecordingSource.h"
#include "capture/SoundCard.h"
#include "core/RegularFile.h"
#include "decode/SoundDecoder.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTimer>

#include <cstring>
#include <thread>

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

// The analyser's own receiver of the capture thread's reports, on the user-interface thread;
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
      reportTarget(watcher ? watcher : ownReports.get())
{
    for (int i = 0; i < RingBuffers; ++i)
        ringBuffers[i] = ring.data() + BufferSamples * i;
}

VoiceAnalyzer::~VoiceAnalyzer()
{
    pendingListener = nullptr;
    recordingListener = nullptr;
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
    if (recording && id == micDevice) {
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
    if (recording) {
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
    rememberedDevice = recording ? micDevice : card ? card->DeviceId() : NoDevice;
}

void VoiceAnalyzer::RestoreDevice(CaptureOutcomeHandler done)
{
    if (recording && rememberedDevice == micDevice) {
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
    if (recording && card && card->DeviceId() == RecordingDevice && reportNumber > 0 && !pending
        && !recordingEnded) {
        recordingPosition = recording->bufferEnds[reportNumber % RecordingState::KeptReports].load(
            std::memory_order_relaxed);
        Notify(RecordingNotice::Kind::Position);
    }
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

// A file decoded on a thread of its own, so that neither a long recording nor a slow drive
// holds up this thread. The job outlives the analyser when it must: the thread keeps it.
struct VoiceAnalyzer::DecodeJob {
    std::string path;
    std::shared_ptr<DecodedSound> sound = std::make_shared<DecodedSound>();
    std::string reason;
    bool ok = false;
    std::atomic<bool> done{false};
    WakeCounter wake;
};

namespace {

QString RecordingFailure(const QString& path, const std::string& reason)
{
    return QCoreApplication::translate("VoiceAnalyzer", "Cannot open the recording \"%1\": %2.")
        .arg(QFileInfo(path).fileName(), ReasonText(reason));
}

// The reason why a path cannot be read, before any attempt to open it.
std::string PathProblem(const std::string& path)
{
    const int status = RegularFileStatus(path.c_str());
    if (status == 0)
        return {};
    if (status == NotARegularFile)
        return QT_TRANSLATE_NOOP("Reasons", "it is not a regular file");
    return std::strerror(status);
}

} // namespace

void VoiceAnalyzer::OpenRecording(const QString& path, CaptureOutcomeHandler done, bool play)
{
    CancelOpening();
    auto job = std::make_shared<DecodeJob>();
    job->path = QFile::encodeName(path).toStdString();
    if (!job->wake.Valid()) {
        Answer(std::move(done), {CaptureThreadFailed, SetErrorText(RecordingFailure(path, CaptureErrorText(CaptureThreadFailed)))});
        return;
    }
    const uint64_t serial = ++nextSerial;
    openingSerial = serial;
    openingDone = std::move(done);
    decodeNotifier = std::make_unique<QSocketNotifier>(job->wake.Descriptor(), QSocketNotifier::Read);
    QObject::connect(decodeNotifier.get(), &QSocketNotifier::activated, decodeNotifier.get(),
                     [this, serial, job, path, play] {
                         job->wake.Drain();
                         if (!job->done.load(std::memory_order_acquire))
                             return;
                         decodeNotifier.release()->deleteLater();
                         OnDecoded(serial, job, path, play);
                     });
    try {
        std::thread([job] {
            std::string reason = PathProblem(job->path);
            if (reason.empty())
                job->ok = DecodeWholeFile(job->path, *job->sound, reason);
            job->reason = std::move(reason);
            if (!job->ok)
                job->sound.reset();
            job->done.store(true, std::memory_order_release);
            job->wake.Signal();
        }).detach();
    } catch (const std::system_error&) {
        decodeNotifier.reset();
        openingSerial = 0;
        Answer(std::exchange(openingDone, {}),
               {CaptureThreadFailed, SetErrorText(RecordingFailure(path, CaptureErrorText(CaptureThreadFailed)))});
    }
}

void VoiceAnalyzer::CancelOpening()
{
    if (!openingSerial)
        return;
    openingSerial = 0;
    decodeNotifier.reset();
    Answer(std::exchange(openingDone, {}), {CaptureSuperseded, CaptureErrorMessage(CaptureSuperseded)});
}

void VoiceAnalyzer::OnDecoded(uint64_t serial, const std::shared_ptr<DecodeJob>& job, const QString& path,
                              bool play)
{
    if (serial != openingSerial)
        return;
    openingSerial = 0;
    CaptureOutcomeHandler done = std::exchange(openingDone, {});
    if (!job->ok) {
        Answer(std::move(done), {CaptureFailed, SetErrorText(RecordingFailure(path, job->reason))});
        return;
    }

    // The microphone to return to: the one open or being opened (unknown while the device
    // list is awaited: the settings choose it then).
    if (!recording) {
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
        source = backend->CreateRecordingSource(job->sound, state, play, recordingSpeed, &code);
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
    recording = state;
    recordingPath = path;
    recordingSound = job->sound;
    recordingPlaying = play;
    recordingEnded = false;
    recordingSilent = false;
    recordingPosition = 0;
    recordingRequests = 0;
    endsSeen = 0;
    recordingNotifier = std::make_unique<QSocketNotifier>(state->wake.Descriptor(), QSocketNotifier::Read);
    QObject::connect(recordingNotifier.get(), &QSocketNotifier::activated, recordingNotifier.get(),
                     [this] { OnRecordingWake(); });

    StartCard({0, RequestKind::Recording, RecordingDevice, false, std::nullopt, std::move(handlers)},
              &VoiceAnalyzer::OnRecordingStarted);
}

void VoiceAnalyzer::OnRecordingStarted(uint64_t serial, int code)
{
    if (!pending || pending->serial != serial)
        return;
    std::vector<CaptureOutcomeHandler> handlers = TakePending();
    if (code != CaptureOk) {
        const QString path = recordingPath;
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
    Notify(RecordingNotice::Kind::Opened);
    if (recordingPlaying)
        Notify(RecordingNotice::Kind::Playing);
    // What the source told before the open was answered (a silent output, say) follows it.
    OnRecordingWake();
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
    if (!recording)
        return;
    recordingNotifier.reset();
    recording.reset();
    recordingSound.reset();
    recordingPlaying = false;
    recordingEnded = false;
    recordingSilent = false;
    recordingPosition = 0;
    if (pending && pending->kind == RequestKind::Recording)
        Supersede();
    if (tell)
        Notify(RecordingNotice::Kind::Closed);
    recordingPath.clear();
}

void VoiceAnalyzer::CloseRecording(CaptureOutcomeHandler done)
{
    CancelOpening();
    if (!recording) {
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

void VoiceAnalyzer::PostToRecording(std::function<void(RecordingSource&)> request)
{
    if (!recording)
        return;
    ++recordingRequests;
    auto state = recording;
    backend->Loop().Post([state, request = std::move(request)] {
        ++state->requestsDone;
        if (state->source)
            request(*state->source);
    });
}

void VoiceAnalyzer::PlayRecording()
{
    if (!recording)
        return;
    if (recordingEnded || recordingPosition + BufferSamples > static_cast<int64_t>(recordingSound->samples.size())) {
        recordingEnded = false;
        recordingPosition = 0;
    }
    PostToRecording([](RecordingSource& s) { s.Play(); });
    if (!recordingPlaying) {
        recordingPlaying = true;
        NotifyLater(RecordingNotice::Kind::Playing);
    }
}

void VoiceAnalyzer::PauseRecording()
{
    if (!recording)
        return;
    PostToRecording([](RecordingSource& s) { s.Pause(); });
    if (recordingPlaying) {
        recordingPlaying = false;
        NotifyLater(RecordingNotice::Kind::Paused);
    }
}

void VoiceAnalyzer::SeekRecording(double seconds)
{
    if (!recording)
        return;
    const auto total = static_cast<int64_t>(recordingSound->samples.size());
    const int64_t sample = std::clamp<int64_t>(static_cast<int64_t>(std::llround(seconds * SampleRate)), 0, total);
    recordingPosition = sample;
    recordingEnded = false;
    PostToRecording([sample](RecordingSource& s) { s.Seek(sample); });
    NotifyLater(RecordingNotice::Kind::Position);
}

void VoiceAnalyzer::SetRecordingSpeed(double speed)
{
    const double s = speed < 0.75 ? 0.5 : 1.0;
    if (s == recordingSpeed)
        return;
    recordingSpeed = s;
    PostToRecording([s](RecordingSource& source) { source.SetSpeed(s); });
}

void VoiceAnalyzer::OnRecordingWake()
{
    if (!recording)
        return;
    recording->wake.Drain();
    // Kept in the shared state until the open is answered, so that Opened comes first.
    if (pending && pending->kind == RequestKind::Recording)
        return;
    const uint32_t ends = recording->endCount.load(std::memory_order_acquire);
    if (ends != endsSeen) {
        endsSeen = ends;
        // An end the source reached before a later request (play, seek) is over already.
        if (recording->endedAfter.load(std::memory_order_relaxed) == recordingRequests) {
            recordingEnded = true;
            recordingPlaying = false;
            recordingPosition = static_cast<int64_t>(recordingSound->samples.size());
            Notify(RecordingNotice::Kind::Ended);
        }
    }
    if (!recordingSilent && recording->silent.load(std::memory_order_acquire)) {
        recordingSilent = true;
        std::string why;
        {
            std::lock_guard lock(recording->textMutex);
            why = recording->silentText;
        }
        Notify(RecordingNotice::Kind::NoOutput,
               QCoreApplication::translate("VoiceAnalyzer",
                                           "The recording cannot be heard (%1); the chart still follows it.")
                   .arg(ReasonText(why)));
    }
}

void VoiceAnalyzer::Notify(RecordingNotice::Kind kind, QString text)
{
    if (!recordingListener)
        return;
    RecordingNotice notice;
    notice.kind = kind;
    notice.position = RecordingPosition();
    notice.text = std::move(text);
    // A copy: the listener may replace itself.
    RecordingListener listener = recordingListener;
    listener(notice);
}

void VoiceAnalyzer::NotifyLater(RecordingNotice::Kind kind, QString text)
{
    QTimer::singleShot(0, &answers, [this, kind, text = std::move(text)] {
        if (recording)
            Notify(kind, text);
    });
}

bool VoiceAnalyzer::RecordingOpen() const
{
    return recording != nullptr && !(pending && pending->kind == RequestKind::Recording);
}

QString VoiceAnalyzer::RecordingPath() const
{
    return RecordingOpen() ? recordingPath : QString();
}

QString VoiceAnalyzer::RecordingName() const
{
    return RecordingOpen() ? QFileInfo(recordingPath).fileName() : QString();
}

double VoiceAnalyzer::RecordingPosition() const
{
    return recording ? static_cast<double>(recordingPosition) / SampleRate : 0.0;
}

double VoiceAnalyzer::RecordingDuration() const
{
    return recordingSound ? recordingSound->Seconds() : 0.0;
}

bool VoiceAnalyzer::RecordingPlaying() const
{
    return recording && recordingPlaying;
}

bool VoiceAnalyzer::RecordingEnded() const
{
    return recording && recordingEnded;
}

bool VoiceAnalyzer::RecordingSilent() const
{
    return recording && recordingSilent;
}

QString VoiceAnalyzer::RecordingShortfall() const
{
    if (!recordingSound || !recordingSound->cut)
        return {};
    const double missing = recordingSound->missingSeconds;
    if (missing < 0)
        return QCoreApplication::translate("VoiceAnalyzer", "Cut short: how much is missing is unknown");
    // Below a second to the millisecond, so that a few samples missing do not read as none.
    return QCoreApplication::translate("VoiceAnalyzer", "Cut short: %1 s missing")
        .arg(QLocale().toString(missing, 'f', missing < 1.0 ? 3 : 1));
}
