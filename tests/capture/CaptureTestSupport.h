/*
 * Gives capture tests a Qt application to run in and an object that receives capture events.
 * ReportRecorder takes buffer reports and stop notices in its event handler, stores them in
 * arrival order, and can hand each report to a callback, which is how a test feeds them back to an
 * analyser. Stop notices are only stored.
 */
#pragma once

#include "capture/CaptureEvents.h"
#include "capture/VoiceAnalyzer.h"
#include "support/AwaitOutcome.h"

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
    // QCoreApplication keeps referring to argc and argv for its whole life, so they are static
    // rather than locals.
    static int argc = 1;
    static char name[] = "capture-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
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
            // The report is stored before the callback runs, so the callback already sees it
            // counted. When both callbacks are set, only forwardReport is called.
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
