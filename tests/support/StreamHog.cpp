#include "support/StreamHog.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct Alarm {
    pa_threaded_mainloop* loop;
    bool rung = false;
};

void OnAlarm(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
{
    auto* alarm = static_cast<Alarm*>(userdata);
    alarm->rung = true;
    pa_threaded_mainloop_signal(alarm->loop, 0);
}

void OnContextState(pa_context*, void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void OnStreamState(pa_stream*, void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void OnRead(pa_stream* stream, size_t, void*)
{
    // Data left in the stream would only make the server drop it later; take it now.
    // Zero bytes means empty; a hole (no data, some bytes) is dropped as well.
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0)
        pa_stream_drop(stream);
}

bool Pending(pa_stream* stream)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    return state == PA_STREAM_UNCONNECTED || state == PA_STREAM_CREATING;
}

void Forget(pa_stream* stream)
{
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_unref(stream);
}

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

} // namespace

StreamHog::StreamHog() = default;

StreamHog::~StreamHog()
{
    Release();
}

// With the loop locked: waits until done() or timeoutMs have passed. The alarm is a timer
// on the loop itself, so the wait is bounded even when the server never answers.
template <typename Done>
bool StreamHog::WaitLocked(int timeoutMs, Done done)
{
    if (done())
        return true;
    if (timeoutMs <= 0)
        return false;
    Alarm alarm{loop};
    pa_time_event* timer = pa_context_rttime_new(
        context, pa_rtclock_now() + static_cast<pa_usec_t>(timeoutMs) * PA_USEC_PER_MSEC, OnAlarm, &alarm);
    if (!timer)
        return false;
    while (!done() && !alarm.rung)
        pa_threaded_mainloop_wait(loop);
    pa_threaded_mainloop_get_api(loop)->time_free(timer);
    return done();
}

bool StreamHog::Connect(int timeoutMs)
{
    loop = pa_threaded_mainloop_new();
    if (!loop || pa_threaded_mainloop_start(loop) < 0) {
        if (loop)
            pa_threaded_mainloop_free(loop);
        loop = nullptr;
        lastError = "cannot start a main loop";
        return false;
    }
    pa_threaded_mainloop_lock(loop);
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "stream hog");
    bool ready = false;
    if (!context) {
        lastError = "cannot make a context";
    } else {
        pa_context_set_state_callback(context, OnContextState, loop);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            lastError = pa_strerror(pa_context_errno(context));
        } else {
            WaitLocked(timeoutMs, [this] {
                const pa_context_state_t state = pa_context_get_state(context);
                return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
            });
            const pa_context_state_t state = pa_context_get_state(context);
            ready = state == PA_CONTEXT_READY;
            if (!ready)
                lastError = PA_CONTEXT_IS_GOOD(state) ? "no answer from the server in time"
                                                      : pa_strerror(pa_context_errno(context));
        }
    }
    pa_threaded_mainloop_unlock(loop);
    return ready;
}

int StreamHog::Fill(const std::string& sourceName, int count, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (loop) {
        pa_threaded_mainloop_lock(loop);
        const bool dropped = !PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
        pa_threaded_mainloop_unlock(loop);
        if (dropped)
            Release();
    }
    if (!loop && !Connect(MillisecondsLeft(deadline))) {
        const std::string reason = lastError;
        Release();
        lastError = reason;
        return 0;
    }

    pa_threaded_mainloop_lock(loop);
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 11025, 1};
    // 100 ms fragments, a few of them buffered: a full source of these costs the server
    // little memory and few wake-ups.
    const auto fragment = static_cast<uint32_t>(pa_usec_to_bytes(100 * PA_USEC_PER_MSEC, &spec));
    pa_buffer_attr attributes{};
    attributes.maxlength = 4 * fragment;
    attributes.fragsize = fragment;
    attributes.tlength = attributes.prebuf = attributes.minreq = static_cast<uint32_t>(-1);
    std::vector<pa_stream*> opened;
    for (int i = 0; i < count; ++i) {
        const std::string name = "hog " + std::to_string(streams.size() + opened.size());
        pa_stream* stream = pa_stream_new(context, name.c_str(), &spec, nullptr);
        if (!stream) {
            lastError = pa_strerror(pa_context_errno(context));
            break;
        }
        pa_stream_set_state_callback(stream, OnStreamState, loop);
        pa_stream_set_read_callback(stream, OnRead, nullptr);
        if (pa_stream_connect_record(stream, sourceName.c_str(), &attributes, PA_STREAM_DONT_MOVE) < 0) {
            lastError = pa_strerror(pa_context_errno(context));
            Forget(stream);
            break;
        }
        opened.push_back(stream);
    }
    WaitLocked(MillisecondsLeft(deadline), [&] { return std::none_of(opened.begin(), opened.end(), Pending); });
    int ready = 0;
    for (pa_stream* stream : opened) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) {
            ++ready;
            streams.push_back(stream);
        } else if (Pending(stream)) {
            lastError = "no answer from the server in time";
            streams.push_back(stream);
        } else {
            // Refused; the context holds the server's reason.
            lastError = pa_strerror(pa_context_errno(context));
            Forget(stream);
        }
    }
    pa_threaded_mainloop_unlock(loop);
    return ready;
}

void StreamHog::Release()
{
    if (!loop)
        return;
    pa_threaded_mainloop_lock(loop);
    if (context) {
        // Ending each stream and waiting for the server's reply makes the release visible
        // to whatever asks the server next; closing the connection alone would not.
        // A stream opened meanwhile is ended as soon as it is ready.
        std::vector<bool> ending(streams.size(), false);
        WaitLocked(2000, [&] {
            bool done = true;
            for (size_t i = 0; i < streams.size(); ++i) {
                const pa_stream_state_t state = pa_stream_get_state(streams[i]);
                if (state == PA_STREAM_READY && !ending[i]) {
                    ending[i] = pa_stream_disconnect(streams[i]) == 0;
                    if (!ending[i])
                        continue; // the connection is going; nothing to wait for
                }
                done = done && state != PA_STREAM_READY && !Pending(streams[i]);
            }
            return done;
        });
        for (pa_stream* stream : streams)
            Forget(stream);
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    streams.clear();
    context = nullptr;
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
}
