#include "capture/SoundCard.h"

#include "capture/CaptureErrors.h"
#include "capture/CaptureEvents.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// Cross-thread hand-offs use std::mutex, std::condition_variable and std::atomic rather
// than Qt's futex-based primitives, so that every ordering the capture path relies on is
// visible to ThreadSanitizer.

namespace {

constexpr int ThreadStartTimeoutMs = 500;
constexpr int SourceStartTimeoutMs = 3000;
// A stop waits for the capture thread to leave its current step and for the device to
// return, as long as both of those steps together have always been allowed to take.
constexpr int StopTimeoutMs = 900 + 1400;
constexpr int ReleaseTimeoutMs = 1000;
constexpr int ThreadEndTimeoutMs = 2000;

// A result handed from the capture thread back to a waiting caller.
struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = 0;

    void Finish(int value)
    {
        std::lock_guard lock(mutex);
        result = value;
        finished = true;
        done.notify_all();
    }
    // False on time-out.
    bool WaitFor(int timeoutMs, int* value)
    {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return finished; }))
            return false;
        *value = result;
        return true;
    }
};

// The one capture thread. Work reaches it as tasks in a locked queue; a queued call to
// the thread's context object wakes it to run them.
class CaptureThread final : public QThread {
public:
    void run() override
    {
        QObject context;
        {
            std::lock_guard lock(mutex);
            contextObject = &context;
        }
        ready->Finish(0);
        exec();
        std::lock_guard lock(mutex);
        contextObject = nullptr;
        tasks.clear();
    }

    // Any thread. False when the thread no longer runs its loop.
    bool Post(std::function<void()> task)
    {
        QObject* context;
        {
            std::lock_guard lock(mutex);
            if (!contextObject)
                return false;
            context = contextObject;
            tasks.push_back(std::move(task));
        }
        return QMetaObject::invokeMethod(context, [this] { RunTasks(); }, Qt::QueuedConnection);
    }

    std::shared_ptr<Completion> ready = std::make_shared<Completion>();

private:
    void RunTasks()
    {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(tasks);
        }
        for (auto& task : batch)
            task();
    }

    std::mutex mutex;
    QObject* contextObject = nullptr;
    std::deque<std::function<void()>> tasks;
};

// Owned by the user-interface thread, which creates and ends the thread.
CaptureThread* captureThread = nullptr;
int cardCount = 0;

bool PostToCaptureThread(std::function<void()> task)
{
    return captureThread && captureThread->Post(std::move(task));
}

// Starts the capture thread when none runs; false when it does not come up in time.
bool EnsureCaptureThread()
{
    if (captureThread && cardCount > 0)
        return true;
    auto* thread = new CaptureThread;
    auto ready = thread->ready;
    thread->start(QThread::HighPriority);
    int ignored = 0;
    if (!ready->WaitFor(ThreadStartTimeoutMs, &ignored)) {
        thread->quit();
        if (thread->wait(ThreadEndTimeoutMs))
            delete thread;
        // else: a thread that never answered is left to the process's end rather than
        // destroyed while it may still run.
        return false;
    }
    captureThread = thread;
    return true;
}

void EndCaptureThread()
{
    if (!captureThread)
        return;
    CaptureThread* thread = captureThread;
    captureThread = nullptr;
    thread->quit();
    if (thread->wait(ThreadEndTimeoutMs))
        delete thread;
}

} // namespace

// State shared by a card (user-interface thread) and the capture thread.
struct CaptureSession final : CaptureSink, std::enable_shared_from_this<CaptureSession> {
    explicit CaptureSession(std::unique_ptr<CaptureSource> s) : source(std::move(s)) {}

    // Set by Start before the source runs; the task queue orders them before any use.
    std::vector<int16_t*> buffers;
    int bufferCount = 0;
    int bufferSamples = 0;
    int queueDepth = 0;
    const SoundCard* card = nullptr;

    // Capture thread only.
    std::unique_ptr<CaptureSource> source;
    bool sourceRunning = false;
    bool accepting = false;
    int fill = 0;

    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> lastError{CaptureOk};
    std::atomic<int> ringIndex{0};
    std::atomic<uint32_t> reported{0};
    std::atomic<uint32_t> consumed{0};
    std::atomic<QObject*> reportWindow{nullptr};

    void RecordError(int code)
    {
        int expected = CaptureOk;
        lastError.compare_exchange_strong(expected, code, std::memory_order_acq_rel);
    }

    void PostStopped()
    {
        if (QObject* window = reportWindow.load(std::memory_order_acquire))
            QCoreApplication::postEvent(window,
                new CaptureStoppedEvent(lastError.load(std::memory_order_acquire), card));
    }

    // Capture thread.
    int StartSource()
    {
        fill = 0;
        accepting = true;
        sourceRunning = true;
        const int code = source ? source->Start(*this) : CaptureFailed;
        if (code != CaptureOk) {
            accepting = false;
            if (source)
                source->Stop();
            sourceRunning = false;
        }
        return code;
    }

    // Capture thread. The samples of a partial buffer stay in the ring but are dropped
    // from the count: the next start begins at a buffer boundary.
    void StopSource()
    {
        accepting = false;
        if (sourceRunning && source)
            source->Stop();
        sourceRunning = false;
        fill = 0;
    }

    void OnSamples(const int16_t* samples, size_t count) override
    {
        if (!accepting || stopping.load(std::memory_order_acquire))
            return;
        while (count > 0) {
            if (fill == 0) {
                // Pairs with MarkConsumed: the reader's reads of this buffer happen before
                // it is written again.
                (void)consumed.load(std::memory_order_acquire);
            }
            const int position = ringIndex.load(std::memory_order_relaxed);
            const size_t take = std::min(count, static_cast<size_t>(bufferSamples - fill));
            std::memcpy(buffers[position] + fill, samples, take * sizeof(int16_t));
            fill += static_cast<int>(take);
            samples += take;
            count -= take;
            if (fill == bufferSamples) {
                fill = 0;
                ringIndex.store((position + 1) % bufferCount, std::memory_order_release);
                reported.fetch_add(1, std::memory_order_acq_rel);
                if (QObject* window = reportWindow.load(std::memory_order_acquire))
                    QCoreApplication::postEvent(window, new BufferFilledEvent(position, card));
            }
        }
    }

    void OnSourceError(int code) override
    {
        if (!accepting)
            return;
        accepting = false;
        RecordError(code);
        // Stop the source outside its own callback.
        auto self = shared_from_this();
        PostToCaptureThread([self] { self->Abort(); });
    }

    // Capture thread: an error stops the capture by itself, unless a stop is under way.
    void Abort()
    {
        if (stopping.load(std::memory_order_acquire) || !started.load(std::memory_order_acquire))
            return;
        StopSource();
        started.store(false, std::memory_order_release);
        PostStopped();
    }
};

namespace {

// Runs task on the capture thread and waits for its result; timeoutError when the thread
// does not answer in time (the task may still run later: it holds its own references).
int RunOnCaptureThread(const std::shared_ptr<CaptureSession>& session,
                       std::function<int(CaptureSession&)> task, int timeoutMs, int timeoutError)
{
    auto completion = std::make_shared<Completion>();
    if (!PostToCaptureThread([session, completion, task = std::move(task)] {
            completion->Finish(task(*session));
        }))
        return CaptureThreadFailed;
    int result = CaptureOk;
    if (!completion->WaitFor(timeoutMs, &result))
        return timeoutError;
    return result;
}

} // namespace

SoundCard::SoundCard(std::unique_ptr<CaptureSource> source, int id)
    : deviceId(id), session(std::make_shared<CaptureSession>(std::move(source)))
{
    session->card = this;
    ++cardCount;
}

std::unique_ptr<SoundCard> SoundCard::Create(std::unique_ptr<CaptureSource> source,
                                             int deviceId, int* error)
{
    const bool threadReady = EnsureCaptureThread();
    std::unique_ptr<SoundCard> card(new SoundCard(std::move(source), deviceId));
    if (!threadReady) {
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
    session.reset();
    if (--cardCount == 0)
        EndCaptureThread();
}

int SoundCard::Start(int16_t* const* buffers, int count, int bufferBytes, int queueDepth)
{
    if (!buffers || count <= 0 || queueDepth <= 0 || queueDepth >= count || bufferBytes < 2
        || bufferBytes % 2 != 0 || std::any_of(buffers, buffers + count, [](int16_t* b) { return !b; }))
        return CaptureInvalidParam;
    if (session->started.load(std::memory_order_acquire))
        return CaptureAlreadyStarted;
    if (closed || !captureThread)
        return CaptureThreadFailed;

    session->buffers.assign(buffers, buffers + count);
    session->bufferCount = count;
    session->bufferSamples = bufferBytes / 2;
    session->queueDepth = queueDepth;
    session->ringIndex.store(0, std::memory_order_relaxed);
    session->reported.store(0, std::memory_order_relaxed);
    session->consumed.store(0, std::memory_order_relaxed);
    session->lastError.store(CaptureOk, std::memory_order_relaxed);
    session->stopping.store(false, std::memory_order_relaxed);
    session->started.store(true, std::memory_order_release);

    const int code = RunOnCaptureThread(session, [](CaptureSession& s) { return s.StartSource(); },
                                        SourceStartTimeoutMs, CaptureStartTimedOut);
    if (code != CaptureOk) {
        session->RecordError(code);
        Stop();
        return code;
    }
    return CaptureOk;
}

int SoundCard::Stop()
{
    if (!session->started.load(std::memory_order_acquire))
        return CaptureOk;
    session->stopping.store(true, std::memory_order_release);
    const int code = RunOnCaptureThread(session, [](CaptureSession& s) { s.StopSource(); return 0; },
                                        StopTimeoutMs, CaptureStopTimedOut);
    if (code != CaptureOk)
        session->RecordError(code);
    session->stopping.store(false, std::memory_order_release);
    session->started.store(false, std::memory_order_release);
    session->PostStopped();
    return session->lastError.load(std::memory_order_acquire);
}

int SoundCard::Close()
{
    if (closed)
        return CaptureOk;
    closed = true;
    const int stopCode = Stop();
    // The source's audio objects live on the capture thread: release them there. A late
    // answer is not an error of the card; the task keeps the session alive meanwhile.
    RunOnCaptureThread(session, [](CaptureSession& s) { s.StopSource(); s.source.reset(); return 0; },
                       ReleaseTimeoutMs, CaptureOk);
    return stopCode;
}

void SoundCard::SetReportWindow(QObject* window)
{
    session->reportWindow.store(window, std::memory_order_release);
}

QObject* SoundCard::ReportWindow() const
{
    return session->reportWindow.load(std::memory_order_acquire);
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

bool SoundCard::CaptureThreadRunning()
{
    return captureThread != nullptr && captureThread->isRunning();
}
