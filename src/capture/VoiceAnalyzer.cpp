#include "capture/VoiceAnalyzer.h"

#include "app/Messages.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/SoundCard.h"
#include "capture/VoiceConsumer.h"
#include "settings/AppSettings.h"

namespace {

constexpr int BufferBytes = BufferSamples * 2;
constexpr int QueueDepth = 4;
// Buffers that may follow a report before the writer reaches its frame again.
constexpr int ReportLifetime = 8;
constexpr int ErrorTextChars = 255;

VoiceAnalyzer* instance = nullptr;

} // namespace

VoiceAnalyzer::VoiceAnalyzer(QObject* window, std::unique_ptr<CaptureBackend> b)
    : backend(b ? std::move(b) : MakeQtCaptureBackend()), reportWindow(window)
{
    for (int i = 0; i < RingBuffers; ++i)
        ringBuffers[i] = ring.data() + BufferSamples * i;
    if (!instance)
        instance = this;
}

VoiceAnalyzer::~VoiceAnalyzer()
{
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
    if (!haveDeviceNames) {
        haveDeviceNames = true;
        for (const std::string& name : backend->DeviceNames()) {
            if (name.empty())
                break; // a device without a name ends the list
            deviceNames.push_back(name);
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

QString VoiceAnalyzer::OpenDevice(int id)
{
    if (card && card->DeviceId() == id)
        return {};
    if (card) {
        card->Close();
        card.reset();
    }
    int code = CaptureOk;
    std::unique_ptr<CaptureSource> source = backend->CreateSource(id, &code);
    if (!source)
        return SetErrorCode(code != CaptureOk ? code : CaptureFailed);
    std::unique_ptr<SoundCard> opened = SoundCard::Create(std::move(source), id, &code);
    if (!opened)
        return SetErrorCode(code);
    opened->SetReportWindow(reportWindow);
    card = std::move(opened);
    code = card->Start(ringBuffers.data(), RingBuffers, BufferBytes, QueueDepth);
    if (code != CaptureOk) {
        card->Close();
        card.reset();
        return SetErrorCode(code);
    }
    return {};
}

QString VoiceAnalyzer::OpenFromSettings()
{
    const std::vector<std::string>& names = GetDeviceNames();
    std::string& stored = Settings().SoundCardName;
    int id = -2;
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
    if (id == -2) {
        stored.clear();
        if (names.empty())
            return SetErrorText(QString::fromUtf8(NoDeviceText));
        QString text = OpenDevice(0);
        if (!text.isEmpty())
            return text;
        stored = names.front().substr(0, SoundCardNameSize);
        return {};
    }
    QString text = OpenDevice(id);
    if (!text.isEmpty())
        stored.clear();
    return text;
}

QString VoiceAnalyzer::ReopenDevice()
{
    if (!card)
        return SetErrorText(QString::fromUtf8(NoCardText));
    const int id = card->DeviceId();
    CloseDevice();
    return OpenDevice(id);
}

QString VoiceAnalyzer::CloseDevice()
{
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

QString VoiceAnalyzer::RestoreDevice()
{
    if (rememberedDevice == NoDevice)
        return CloseDevice();
    return OpenDevice(rememberedDevice);
}

void VoiceAnalyzer::SetConsumer(int mode, VoiceConsumer* c)
{
    consumerMode = mode;
    consumer = c;
}

void VoiceAnalyzer::OnBufferReport(int ringPosition)
{
    if (ringPosition < 0 || ringPosition >= RingBuffers)
        return;
    uint32_t reportNumber = 0;
    if (card) {
        // Reading the count orders the writer's samples before our reads of them.
        const uint32_t reported = card->Reported();
        if (reported == 0)
            return; // from a card closed since; this card has not filled that buffer
        const int newest = static_cast<int>((reported - 1) % RingBuffers);
        const int later = (newest - ringPosition + RingBuffers) % RingBuffers;
        if (later >= ReportLifetime)
            return;
        reportNumber = reported - static_cast<uint32_t>(later);
    }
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
    const bool ready = engine.AnalyseFrame(ring.data(), bufferIndex, Settings().ViewArea);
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

bool ReopenSoundCard(QWidget* owner)
{
    VoiceAnalyzer* analyzer = VoiceAnalyzer::Instance();
    if (!analyzer)
        return true;
    const QString text = analyzer->ReopenDevice();
    if (text.isEmpty())
        return true;
    ShowMessage(owner, MsgIconError, "Error", "Failed to re-open sound card:\n%s", text.toUtf8().constData());
    return false;
}
