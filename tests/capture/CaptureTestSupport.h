#pragma once

#include "capture/CaptureEvents.h"
#include "capture/VoiceAnalyzer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QObject>
#include <QString>

#include <ostream>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// One application object for the whole test program.
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "capture-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Runs the event loop until done() or the time-out; returns done().
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    tick.start(5);
    loop.exec();
    return done();
}

// Makes a request and runs the event loop until its outcome arrives; code -1000 when none
// came in time.
inline CaptureOutcome Await(const std::function<void(CaptureOutcomeHandler)>& request, int timeoutMs = 8000)
{
    auto got = std::make_shared<std::optional<CaptureOutcome>>();
    request([got](const CaptureOutcome& outcome) { *got = outcome; });
    WaitUntil([&] { return got->has_value(); }, timeoutMs);
    return got->value_or(CaptureOutcome{-1000, QStringLiteral("no outcome in time")});
}

// Stands in for the main window: records the capture reports, and passes each on when
// `forward` is set.
class ReportRecorder final : public QObject {
public:
    std::vector<int> positions;
    std::vector<uint32_t> numbers;
    std::vector<int> stopCodes;
    std::function<void(int)> forward;
    std::function<void(const BufferFilledEvent&)> forwardReport;

    bool event(QEvent* e) override
    {
        if (e->type() == BufferFilledEvent::EventType) {
            const auto* report = static_cast<BufferFilledEvent*>(e);
            positions.push_back(report->ringPosition);
            numbers.push_back(report->reportNumber);
            if (forwardReport)
                forwardReport(*report);
            else if (forward)
                forward(report->ringPosition);
            return true;
        }
        if (e->type() == CaptureStoppedEvent::EventType) {
            stopCodes.push_back(static_cast<CaptureStoppedEvent*>(e)->errorCode);
            return true;
        }
        return QObject::event(e);
    }
};
