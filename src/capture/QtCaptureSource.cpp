/*
 * Opens a Qt audio source on one input device and hands its sound on as 16-bit mono, either
 * directly or through the converter. The audio layer writes into Pipe, which passes the bytes to
 * Receive(), while a timer runs Watch() to notice failures the layer does not report. The failed
 * flag makes the state handler and Watch() report one error between them and stops delivery after
 * it. The backend at the end maps ids from a device list taken once to new sources.
 */
#include "capture/QtCaptureSource.h"

#include "analysis/VoiceResult.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int WatchIntervalMs = 250;
// Audio-layer buffer: about 40 ms keeps report intervals even without costing much CPU.
constexpr int AudioBufferMicroseconds = 40000;

int ErrorCode(QAudio::Error error)
{
    switch (error) {
    case QAudio::NoError: return CaptureOk;
    case QAudio::OpenError: return CaptureOpenFailed;
    case QAudio::IOError: return CaptureIoError;
    case QAudio::UnderrunError: return CaptureIoError;
    case QAudio::FatalError: return CaptureDeviceGone;
    }
    return CaptureFailed;
}

// Asks Qt for the current inputs on each call, because a QAudioDevice only describes a device and
// keeps its id after the device is gone.
bool DevicePresent(const QAudioDevice& device)
{
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    return std::any_of(inputs.begin(), inputs.end(),
                       [&](const QAudioDevice& d) { return d.id() == device.id(); });
}

// Returns false for a sample format the converter cannot read; *out is then left unset.
bool ConverterFormat(QAudioFormat::SampleFormat in, SampleConverter::Format* out)
{
    switch (in) {
    case QAudioFormat::UInt8: *out = SampleConverter::Format::UInt8; return true;
    case QAudioFormat::Int16: *out = SampleConverter::Format::Int16; return true;
    case QAudioFormat::Int32: *out = SampleConverter::Format::Int32; return true;
    case QAudioFormat::Float: *out = SampleConverter::Format::Float; return true;
    default: return false;
    }
}

} // namespace

// The audio layer writes recorded bytes into this device (pull mode), on the capture thread.
class QtCaptureSource::Pipe final : public QIODevice {
public:
    explicit Pipe(QtCaptureSource& owner) : owner(owner) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        // The whole length is reported as written, even when Receive() drops the bytes, so the
        // audio layer never sees a short write.
        owner.Receive(data, length);
        return length;
    }

private:
    QtCaptureSource& owner;
};

QtCaptureSource::QtCaptureSource(const QAudioDevice& d, bool prefer)
    : device(d), preferDeviceFormat(prefer)
{
}

QtCaptureSource::~QtCaptureSource()
{
    Stop();
}

int QtCaptureSource::Start(CaptureSink& target)
{
    Stop();
    if (device.isNull())
        return CaptureNoDevice;
    if (!DevicePresent(device))
        return CaptureBadDevice;

    QAudioFormat fixed;
    fixed.setSampleRate(SampleRate);
    fixed.setChannelCount(1);
    fixed.setSampleFormat(QAudioFormat::Int16);
    QAudioFormat format = fixed;
    // A device that can record 16-bit mono at the analysis rate needs no conversion. Otherwise, or
    // when asked to, its preferred format is opened and converted.
    convert = preferDeviceFormat || !device.isFormatSupported(fixed);
    if (convert) {
        format = device.preferredFormat();
        SampleConverter::Format sampleFormat;
        if (!format.isValid() || !ConverterFormat(format.sampleFormat(), &sampleFormat))
            return CaptureBadFormat;
        // Setup() also makes a fresh resampler, so no sound of an earlier recording runs into this
        // one.
        if (!converter.Setup(format.sampleRate(), format.channelCount(), sampleFormat))
            return CaptureConverterFailed;
    }

    sink = &target;
    failed = false;
    haveOddByte = false;
    pipe = std::make_unique<Pipe>(*this);
    pipe->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    audio = std::make_unique<QAudioSource>(device, format);
    // For 48000 Hz, stereo, 16-bit, this is 1920 frames of 4 bytes, or 7680 bytes.
    audio->setBufferSize(format.bytesForDuration(AudioBufferMicroseconds));
    // The flag is set before the sink is called, so Watch() does not report the same error again.
    // A stop without an error is not passed on.
    QObject::connect(audio.get(), &QAudioSource::stateChanged, audio.get(), [this](QAudio::State state) {
        if (state == QAudio::StoppedState && audio && audio->error() != QAudio::NoError && !failed) {
            failed = true;
            sink->OnSourceError(ErrorCode(audio->error()));
        }
    });
    audio->start(pipe.get());
    // start() returns nothing, so its outcome is read from the error and the state. A source that
    // stopped without naming an error counts as one that could not be opened.
    if (audio->error() != QAudio::NoError || audio->state() == QAudio::StoppedState) {
        const int code = audio->error() != QAudio::NoError ? ErrorCode(audio->error()) : CaptureOpenFailed;
        Stop();
        return code;
    }
    watchdog = std::make_unique<QTimer>();
    QObject::connect(watchdog.get(), &QTimer::timeout, watchdog.get(), [this] { Watch(); });
    watchdog->start(WatchIntervalMs);
    return CaptureOk;
}

// The timer goes first, then the signal handlers, so that stopping is not taken for a failure. The
// pipe must outlive the audio source that writes to it. Calling this when nothing runs does no
// harm.
void QtCaptureSource::Stop()
{
    watchdog.reset();
    if (audio) {
        audio->disconnect();
        audio->stop();
        audio.reset();
    }
    pipe.reset();
    sink = nullptr;
}

void QtCaptureSource::Receive(const char* bytes, qint64 length)
{
    if (!sink || failed || length <= 0)
        return;
    if (convert) {
        converter.Feed(bytes, static_cast<size_t>(length), *sink);
        return;
    }
    // 16-bit samples may arrive split across deliveries.
    if (haveOddByte) {
        // Take deliveries of 3 and 5 bytes: the first gives one sample and keeps a byte; the
        // second completes that sample here, then gives two more. Eight bytes make four samples.
        char pair[2] = {oddByte, bytes[0]};
        int16_t sample;
        std::memcpy(&sample, pair, sizeof sample);
        sink->OnSamples(&sample, 1);
        ++bytes;
        --length;
        haveOddByte = false;
    }
    const size_t samples = static_cast<size_t>(length) / 2;
    // The data may start at an odd address, for one after a kept byte was completed, and an
    // int16_t must not be read from there. Such data is copied in pieces: 600 samples go out as
    // 256, 256 and 88.
    if (reinterpret_cast<uintptr_t>(bytes) % alignof(int16_t) == 0) {
        sink->OnSamples(reinterpret_cast<const int16_t*>(bytes), samples);
    } else {
        int16_t aligned[256];
        for (size_t done = 0; done < samples;) {
            const size_t n = std::min(samples - done, std::size(aligned));
            std::memcpy(aligned, bytes + done * 2, n * 2);
            sink->OnSamples(aligned, n);
            done += n;
        }
    }
    if (length % 2 != 0) {
        oddByte = bytes[length - 1];
        haveOddByte = true;
    }
}

void QtCaptureSource::Watch()
{
    if (!audio || failed || !sink)
        return;
    int code = ErrorCode(audio->error());
    // The audio layer neither stops nor reports an error when its source is removed; it
    // may even go on delivering. The device list is what tells.
    if (code == CaptureOk && !DevicePresent(device))
        code = CaptureDeviceGone;
    if (code != CaptureOk) {
        failed = true;
        sink->OnSourceError(code);
    }
}

namespace {

class QtCaptureBackend final : public CaptureBackend {
public:
    explicit QtCaptureBackend(bool prefer) : preferDeviceFormat(prefer) {}

    std::vector<std::string> DeviceNames() override
    {
        TakeSnapshot();
        std::vector<std::string> names;
        for (const QAudioDevice& d : devices)
            names.push_back(d.description().left(31).toStdString());
        return names;
    }

    // Id -1 takes the default input at the time of the call; other ids index the snapshot, so id 2
    // is its third entry. That device may be gone by now, which Start() checks.
    std::unique_ptr<CaptureSource> CreateSource(int deviceId, int* error) override
    {
        TakeSnapshot();
        QAudioDevice device;
        if (deviceId == -1) {
            device = QMediaDevices::defaultAudioInput();
            if (device.isNull()) {
                *error = CaptureNoDevice;
                return nullptr;
            }
        } else if (deviceId >= 0 && deviceId < devices.size()) {
            device = devices[deviceId];
        } else {
            *error = CaptureBadDevice;
            return nullptr;
        }
        *error = CaptureOk;
        return std::make_unique<QtCaptureSource>(device, preferDeviceFormat);
    }

private:
    // Ids stay tied to the list the user was shown, for the whole run.
    void TakeSnapshot()
    {
        if (!haveSnapshot) {
            devices = QMediaDevices::audioInputs();
            haveSnapshot = true;
        }
    }

    bool preferDeviceFormat;
    bool haveSnapshot = false;
    QList<QAudioDevice> devices;
};

} // namespace

std::unique_ptr<CaptureBackend> MakeQtCaptureBackend(bool preferDeviceFormat)
{
    return std::make_unique<QtCaptureBackend>(preferDeviceFormat);
}
