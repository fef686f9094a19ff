#pragma once

#include "capture/CaptureSource.h"
#include "capture/SampleConverter.h"

#include <QAudioDevice>

#include <memory>

class QAudioSource;
class QTimer;

// Records from one Qt Multimedia input device. Created on the user-interface thread;
// Start, Stop and everything the audio layer calls run on the capture thread.
class QtCaptureSource final : public CaptureSource {
public:
    QtCaptureSource(const QAudioDevice& device, bool preferDeviceFormat);
    ~QtCaptureSource() override;

    int Start(CaptureSink& sink) override;
    void Stop() override;

    // Called by the audio layer with recorded bytes.
    void Receive(const char* bytes, qint64 length);

private:
    class Pipe;
    void Watch();

    QAudioDevice device;
    bool preferDeviceFormat;
    CaptureSink* sink = nullptr;
    bool convert = false;
    bool haveOddByte = false;
    char oddByte = 0;
    SampleConverter converter;
    std::unique_ptr<Pipe> pipe;
    std::unique_ptr<QAudioSource> audio;
    std::unique_ptr<QTimer> watchdog;
    bool failed = false;
};
