#include "capture/SoundCard.h"

#include "capture/CaptureErrors.h"
#include "capture/CaptureEvents.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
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

#include <sys/eventfd.h>
#include <unistd.h>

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

// A counter that wakes a socket notifier: lets one thread wake another's event loop
// without handing it any memory.
class WakeCounter {
public:
    WakeCounter() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~WakeCounter()
    {
        if (fd >= 0)
            close(fd);
    }
    WakeCounter(const WakeCounter&) = delete;
    WakeCounter& operator=(const WakeCounter&) = delete;

    bool Valid() const { return fd >= 0; }
    int Descriptor() const { return fd; }
    void Signal() const
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
    }
    void Drain() const
    {
        uint64_t count;
        [[maybe_unused]] const ssize_t n = read(fd, &count, sizeof count);
    }

private:
    int fd;
};

// The one capture thread. Work reaches it as tasks in a locked queue and a wake counter
// tells its event loop to run them.
class CaptureThread final : public QThread {
public:
    void run() override
    {
        QSocketNotifier notifier(wake.Descriptor(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [this] {
            wake.Drain();
            RunTasks();
        });
        {
            std::lock_guard lock(mutex);
            accepting = true;
        }
        ready->Finish(0);
        exec();
        std::lock_guard lock(mutex);
        accepting = false;
        tasks.clear();
    }

    bool Usable() const { return wake.Valid(); }

    // Any thread. False when the thread no longer runs its loop.
    bool Post(std::function<void()> task)
    {
        {
            std::lock_guard lock(mutex);
            if (!accepting)
                return false;
            tasks.push_back(std::move(task));
        }
        wake.Signal();
        return true;
    }

    // After wait(): orders everything the thread did before the caller's next steps.
    void Joined()
    {
        std::lock_guard lock(mutex);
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

    WakeCounter wake;
    std::mutex mutex;
    bool accepting = false;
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
    if (!thread->Usable()) {
        delete thread;
        return false;
    }
    auto ready = thread->ready;
    thread->start(QThread::HighPriority);
    int ignored = 0;
    if (!ready->WaitFor(ThreadStartTimeoutMs, &ignored)) {
        thread->quit();
        if (thread->wait(ThreadEndTimeoutMs)) {
            thread->Joined();
            delete thread;
        }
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
    if (thread->wait(ThreadEndTimeoutMs)) {
        thread->Joined();
        delete thread;
    }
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
    std::atomic<uint32_t> selfStops{0};  // stops the capture thread made after an error
    WakeCounter reportWake;              // signalled by the capture thread per report or stop
    QObject* reportWindow = nullptr;     // user-interface thread only

    void RecordError(int code)
    {
        int expected = CaptureOk;
        lastError.compare_exchange_strong(expected, code, std::memory_order_acq_rel);
    }

    // User-interface thread.
    void PostStopped()
    {
        if (QObject* window = reportWindow)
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
                reportWake.Signal();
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
        selfStops.fetch_add(1, std::memory_order_acq_rel);
        reportWake.Signal();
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
    // Reports are posted from this thread, woken by the capture thread: the event objects
    // then never cross threads, and every hand-off stays one the sanitizer can see.
    if (session->reportWake.Valid()) {
        relay = std::make_unique<QSocketNotifier>(session->reportWake.Descriptor(), QSocketNotifier::Read);
        QObject::connect(relay.get(), &QSocketNotifier::activated, relay.get(), [this] { Relay(); });
    }
}

void SoundCard::Relay()
{
    session->reportWake.Drain();
    const uint32_t reported = session->reported.load(std::memory_order_acquire);
    for (; relayed < reported; ++relayed) {
        if (QObject* window = session->reportWindow)
            QCoreApplication::postEvent(window,
                new BufferFilledEvent(static_cast<int>(relayed % static_cast<uint32_t>(session->bufferCount)), this));
    }
    const uint32_t stops = session->selfStops.load(std::memory_order_acquire);
    for (; stopsRelayed < stops; ++stopsRelayed)
        session->PostStopped();
}

std::unique_ptr<SoundCard> SoundCard::Create(std::unique_ptr<CaptureSource> source,
                                             int deviceId, int* error)
{
    const bool threadReady = EnsureCaptureThread();
    std::unique_ptr<SoundCard> card(new SoundCard(std::move(source), deviceId));
    if (!threadReady || !card->relay) {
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
    relay.reset();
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
    session->selfStops.store(0, std::memory_order_relaxed);
    relayed = 0;
    stopsRelayed = 0;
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
    Relay(); // the reports of buffers completed before the stop come first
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

bool SoundCard::CaptureThreadRunning()
{
    return captureThread != nullptr && captureThread->isRunning();
}
