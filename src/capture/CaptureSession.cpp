#include "capture/CaptureSession.h"

#include "capture/CaptureEvents.h"
#include "capture/CaptureLoop.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <cstring>

void CaptureSession::RecordError(int code)
{
    int expected = CaptureOk;
    lastError.compare_exchange_strong(expected, code, std::memory_order_acq_rel);
}

void CaptureSession::PostStopped()
{
    if (QObject* window = reportWindow)
        QCoreApplication::postEvent(window, new CaptureStoppedEvent(lastError.load(std::memory_order_acquire), card));
}

void CaptureSession::StartSource()
{
    if (stopping.load(std::memory_order_acquire) || !source)
        return;
    fill = 0;
    ready = false;
    accepting = true;
    sourceRunning = true;
    const int code = source->Start(*this);
    if (code != CaptureOk && accepting)
        FailStart(code);
}

void CaptureSession::FailStart(int code)
{
    accepting = false;
    StopSource();
    startOutcome.store(code, std::memory_order_release);
    reportWake.Signal();
}

void CaptureSession::StopSource()
{
    accepting = false;
    if (sourceRunning && source)
        source->Stop();
    sourceRunning = false;
    fill = 0;
}

void CaptureSession::OnSourceReady()
{
    if (!accepting || ready)
        return;
    ready = true;
    startOutcome.store(CaptureOk, std::memory_order_release);
    reportWake.Signal();
}

void CaptureSession::OnSamples(const int16_t* samples, size_t count)
{
    if (!accepting || !ready || stopping.load(std::memory_order_acquire))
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

void CaptureSession::OnSourceError(int code)
{
    if (!accepting)
        return;
    accepting = false;
    // Stop the source outside its own callback.
    auto self = shared_from_this();
    if (!ready) {
        loop.Post([self, code] { self->FailStart(code); });
        return;
    }
    RecordError(code);
    loop.Post([self] { self->Abort(); });
}

void CaptureSession::Abort()
{
    StopSource();
    if (stopping.load(std::memory_order_acquire) || !started.load(std::memory_order_acquire))
        return;
    started.store(false, std::memory_order_release);
    selfStops.fetch_add(1, std::memory_order_acq_rel);
    reportWake.Signal();
}
