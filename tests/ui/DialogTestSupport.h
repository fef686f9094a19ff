#pragma once

#include "messages/Messages.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "capture/CaptureEvents.h"
#include "capture/VoiceAnalyzer.h"
#include "support/AwaitOutcome.h"
#include "support/RecordingPresenter.h"
#include "support/TaskThreadLoop.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The main window's part in capture: passes each buffer report to the analyzer.
class ReportWindow final : public QObject {
public:
    VoiceAnalyzer* analyzer = nullptr;
    bool event(QEvent* event) override
    {
        if (event->type() == BufferFilledEvent::EventType) {
            if (analyzer)
                analyzer->OnBufferReport(*static_cast<BufferFilledEvent*>(event));
            return true;
        }
        return QObject::event(event);
    }
};

// Runs `action` on the next modal widget that appears (the sound card test), then lets
// the caller's modal call return. True when a modal widget appeared within the time.
class ModalWatcher : public QObject {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> action, int timeoutMs = 5000)
        : action(std::move(action))
    {
        connect(&timer, &QTimer::timeout, this, [this, timeoutMs] {
            waited += 20;
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != ignored && !seen) {
                seen = true;
                timer.stop();
                this->action(modal);
            } else if (waited > timeoutMs) {
                timer.stop();
            }
        });
    }
    // Starts watching; the modal widget present now (the settings dialog) is not the one.
    void Arm(QWidget* ignore = nullptr)
    {
        ignored = ignore;
        timer.start(20);
    }
    bool seen = false;

private:
    std::function<void(QWidget*)> action;
    QTimer timer;
    QWidget* ignored = nullptr;
    int waited = 0;
};

// Starts at once, delivers nothing, stops.
class QuietSource final : public CaptureSource {
public:
    int Start(CaptureSink& sink) override
    {
        sink.OnSourceReady();
        return 0;
    }
    void Stop() override {}
};

// Accepts the start but never records: a server that does not answer.
class HangingSource final : public CaptureSource {
public:
    int Start(CaptureSink&) override { return 0; }
    void Stop() override {}
};

// Devices by name; those listed in `failing` refuse to open, those in `hanging` never
// start.
class ScriptedBackend final : public CaptureBackend {
public:
    explicit ScriptedBackend(std::vector<std::string> names) : names(std::move(names)) {}
    CaptureLoop& Loop() override { return loop; }
    std::vector<std::string> DeviceNames() override { return names; }
    std::unique_ptr<CaptureSource> CreateSource(int deviceId, int* error) override
    {
        opened.push_back(deviceId);
        if (failing.count(deviceId)) {
            *error = CaptureOpenFailed;
            return nullptr;
        }
        if (hanging.count(deviceId))
            return std::make_unique<HangingSource>();
        return std::make_unique<QuietSource>();
    }
    std::vector<std::string> names;
    std::set<int> failing;
    std::set<int> hanging;
    std::vector<int> opened;

private:
    TaskThreadLoop loop;
};
