#pragma once

// Waiting in tests for what arrives from the event loop: a condition, or the outcome of an
// asynchronous sound card request.

#include "capture/VoiceAnalyzer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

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
