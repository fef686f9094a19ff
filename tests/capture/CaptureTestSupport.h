#pragma once

#include "capture/CaptureEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QObject>
#include <QString>

#include <ostream>

#include <functional>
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

// Stands in for the main window: records the capture reports, and passes each on when
// `forward` is set.
class ReportRecorder final : public QObject {
public:
    std::vector<int> positions;
    std::vector<int> stopCodes;
    std::function<void(int)> forward;

    bool event(QEvent* e) override
    {
        if (e->type() == BufferFilledEvent::EventType) {
            const int p = static_cast<BufferFilledEvent*>(e)->ringPosition;
            positions.push_back(p);
            if (forward)
                forward(p);
            return true;
        }
        if (e->type() == CaptureStoppedEvent::EventType) {
            stopCodes.push_back(static_cast<CaptureStoppedEvent*>(e)->errorCode);
            return true;
        }
        return QObject::event(e);
    }
};
