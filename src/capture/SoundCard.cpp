#include "capture/SoundCard.h"

#include "capture/CaptureErrors.h"
#include "capture/CaptureEvents.h"
#include "capture/CaptureLoop.h"
#include "capture/CaptureSession.h"
#include "capture/TaskQueue.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <vector>

// Cross-thread hand-offs use std::atomic, std::mutex and eventfd descriptors rather than
// Qt's futex-based primitives, so that every ordering the capture path relies on is
// visible to ThreadSanitizer.

SoundCard::SoundCard(CaptureLoop& l, std::unique_ptr<CaptureSource> source, int id)
    : loop(l), deviceId(id), session(std::make_shared<CaptureSession>(l, std::move(source)))
{
    session->card = this;
    // Reports are posted from this thread, woken by the capture thread: the event objects
    // then never cross threads, and every hand-off stays one the sanitizer can see.
    if (session->reportWake.Valid()) {
        relay = std::make_unique<QSocketNotifier>(session->reportWake.Descriptor(), QSocketNotifier::Read);
        QObject::connect(relay.get(), &QSocketNotifier::activated, relay.get(), [this] { Relay(); });
    }
    startTimer = std::make_unique<QTimer>();
    startTimer->setSingleShot(true);
    QObject::connect(startTimer.get(), &QTimer::timeout, startTimer.get(),
                     [this] { FinishStart(CaptureStartTimedOut); });
}

std::unique_ptr<SoundCard> SoundCard::Create(CaptureLoop& loop, std::unique_ptr<CaptureSource> source,
                                             int deviceId, int* error)
{
    std::unique_ptr<SoundCard> card(new SoundCard(loop, std::move(source), deviceId));
    if (!card->relay) {
        card.reset();
        if (error)
            *error = CaptureThreadFailed;
        return nullptr;
    }
    if (error)
        *error = CaptureOk;
    return card;
}

SoundCard::~SoundCard()
{
    Close();
    startTimer.reset();
    relay.reset();
    session.reset();
}

void SoundCard::Relay()
{
    session->reportWake.Drain();
    const uint32_t reported = session->reported.load(std::memory_order_acquire);
    for (; relayed < reported; ++relayed) {
        if (QObject* window = session->reportWindow)
            QCoreApplication::postEvent(window,
                new BufferFilledEvent(static_cast<int>(relayed % static_cast<uint32_t>(session->bufferCount)),
                                      this, relayed + 1));
    }
    const uint32_t stops = session->selfStops.load(std::memory_order_acquire);
    for (; stopsRelayed < stops; ++stopsRelayed)
        session->PostStopped();
    if (startPending) {
        const int outcome = session->startOutcome.load(std::memory_order_acquire);
        if (outcome != CaptureSession::StartPendingOutcome)
            FinishStart(outcome);
    }
}

void SoundCard::FinishStart(int code)
{
    if (!startPending)
        return;
    startPending = false;
    startTimer->stop();
    StartHandler handler = std::move(startHandler);
    startHandler = {};
    if (code != CaptureOk) {
        session->RecordError(code);
        Stop();
    }
    // From the event loop, so that the handler may destroy this card.
    if (handler)
        QTimer::singleShot(0, relay.get(), [handler = std::move(handler), code] { handler(code); });
}

int SoundCard::Start(int16_t* const* buffers, int count, int bufferBytes, int queueDepth, StartHandler started)
{
    if (!buffers || count <= 0 || queueDepth <= 0 || queueDepth >= count || bufferBytes < 2
        || bufferBytes % 2 != 0 || std::any_of(buffers, buffers + count, [](int16_t* b) { return !b; }))
        return CaptureInvalidParam;
    // A card records once; re-opening makes a new card.
    if (startRequested)
        return CaptureAlreadyStarted;
    if (closed)
        return CaptureThreadFailed;

    session->buffers.assign(buffers, buffers + count);
    session->bufferCount = count;
    session->bufferSamples = bufferBytes / 2;
    session->queueDepth = queueDepth;
    session->started.store(true, std::memory_order_release);

    auto s = session;
    if (!loop.Post([s] { s->StartSource(); })) {
        session->started.store(false, std::memory_order_release);
        session->RecordError(CaptureThreadFailed);
        return CaptureThreadFailed;
    }
    startRequested = true;
    startPending = true;
    startHandler = std::move(started);
    startTimer->start(StartTimeoutMs);
    return CaptureOk;
}

int SoundCard::Stop()
{
    if (!session->started.load(std::memory_order_acquire))
        return CaptureOk;
    if (startPending) {
        // A start given up by its owner has no outcome to tell.
        startPending = false;
        startTimer->stop();
        startHandler = {};
    }
    session->stopping.store(true, std::memory_order_release);
    auto s = session;
    loop.Post([s] { s->StopSource(); });
    session->started.store(false, std::memory_order_release);
    Relay(); // the reports of buffers completed before the stop come first
    session->PostStopped();
    return session->lastError.load(std::memory_order_acquire);
}

int SoundCard::Close()
{
    if (closed)
        return CaptureOk;
    const int stopCode = Stop();
    closed = true;
    // The source's objects belong to the capture thread: release them there. The task
    // keeps the session alive meanwhile.
    auto s = session;
    loop.Post([s] {
        s->StopSource();
        s->source.reset();
    });
    return stopCode;
}

void SoundCard::SetReportWindow(QObject* window)
{
    session->reportWindow = window;
}

QObject* SoundCard::ReportWindow() const
{
    return session->reportWindow;
}

bool SoundCard::Started() const { return session->started.load(std::memory_order_acquire); }
int SoundCard::LastError() const { return session->lastError.load(std::memory_order_acquire); }
int SoundCard::RingIndex() const { return session->ringIndex.load(std::memory_order_acquire); }
uint32_t SoundCard::Reported() const { return session->reported.load(std::memory_order_acquire); }
int SoundCard::QueueDepth() const { return session->queueDepth; }

void SoundCard::MarkConsumed(uint32_t reportCount)
{
    session->consumed.store(reportCount, std::memory_order_release);
}
