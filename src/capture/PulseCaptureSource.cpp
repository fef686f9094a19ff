#include "capture/PulseCaptureSource.h"

#include "analysis/VoiceResult.h"
#include "capture/CaptureErrors.h"
#include "capture/PulseConnection.h"

#include <pulse/error.h>
#include <pulse/introspect.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace {

// Audio-layer fragments of about 40 ms keep report intervals even without costing much CPU.
constexpr pa_usec_t FragmentMicroseconds = 40000;

// Sources by serial, for answers of the server that may outlive the source that asked.
// Capture thread only.
std::unordered_map<uint64_t, PulseCaptureSource*>& Live()
{
    static std::unordered_map<uint64_t, PulseCaptureSource*> live;
    return live;
}

uint64_t NextSerial()
{
    static uint64_t next = 0;
    return ++next;
}

// What a refused or failed start means to the user.
int StartError(int paError)
{
    switch (paError) {
    case PA_ERR_NOENTITY: return CaptureBadDevice;
    case PA_ERR_TOOLARGE: return CaptureTooManyStreams;
    case PA_ERR_KILLED: return CaptureStreamKilled;
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_CONNECTIONREFUSED: return CaptureServerGone;
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID: return CaptureBadFormat;
    case PA_ERR_TIMEOUT: return CaptureStartTimedOut;
    default: return CaptureRefused;
    }
}

bool ConverterFormat(pa_sample_format_t in, SampleConverter::Format* out)
{
    switch (in) {
    case PA_SAMPLE_U8: *out = SampleConverter::Format::UInt8; return true;
    case PA_SAMPLE_S16LE: *out = SampleConverter::Format::Int16; return true;
    case PA_SAMPLE_S32LE: *out = SampleConverter::Format::Int32; return true;
    case PA_SAMPLE_FLOAT32LE: *out = SampleConverter::Format::Float; return true;
    default: return false;
    }
}

} // namespace

PulseCaptureSource::PulseCaptureSource(std::shared_ptr<PulseConnection> c, std::string d,
                                       const pa_sample_spec* deviceSpec)
    : connection(std::move(c)), device(std::move(d)), convert(deviceSpec != nullptr), serial(NextSerial())
{
    spec = {PA_SAMPLE_S16LE, static_cast<uint32_t>(SampleRate), 1};
    if (convert) {
        spec = *deviceSpec;
        // Formats the converter does not read are asked for as 16-bit at the device's rate.
        SampleConverter::Format ignored;
        if (!ConverterFormat(spec.format, &ignored))
            spec.format = PA_SAMPLE_S16LE;
    }
}

PulseCaptureSource::~PulseCaptureSource()
{
    Stop();
}

int PulseCaptureSource::Start(CaptureSink& target)
{
    Stop();
    if (convert) {
        SampleConverter::Format format;
        if (!pa_sample_spec_valid(&spec) || !ConverterFormat(spec.format, &format))
            return CaptureBadFormat;
        if (!converter.Setup(static_cast<int>(spec.rate), spec.channels, format))
            return CaptureConverterFailed;
    }
    sink = &target;
    failed = false;
    ready = false;
    classifying = false;
    Live()[serial] = this;
    attached = true;
    connection->Attach(this); // OnConnectionReady now or later
    return CaptureOk;
}

void PulseCaptureSource::Stop()
{
    DropStream();
    if (attached) {
        connection->Detach(this);
        attached = false;
    }
    Live().erase(serial);
    sink = nullptr;
    ready = false;
}

void PulseCaptureSource::OnConnectionReady()
{
    if (sink && !failed && !stream)
        OpenStream();
}

void PulseCaptureSource::OnConnectionFailed(int code)
{
    attached = false;
    Fail(ready ? CaptureServerGone : code);
}

void PulseCaptureSource::OpenStream()
{
    pa_context* context = connection->Context();
    stream = pa_stream_new(context, "Voice analysis", &spec, nullptr);
    if (!stream) {
        Fail(StartError(pa_context_errno(context)));
        return;
    }
    pa_stream_set_state_callback(stream, &PulseCaptureSource::OnStreamState, this);
    pa_stream_set_read_callback(stream, &PulseCaptureSource::OnRead, this);
    pa_stream_set_suspended_callback(stream, &PulseCaptureSource::OnSuspended, this);
    pa_stream_set_moved_callback(stream, &PulseCaptureSource::OnMoved, this);
    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(-1);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(FragmentMicroseconds, &spec));
    auto flags = PA_STREAM_ADJUST_LATENCY;
    if (!device.empty())
        flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream, device.empty() ? nullptr : device.c_str(), &attributes, flags) < 0)
        Fail(StartError(pa_context_errno(context)));
}

void PulseCaptureSource::OnStreamState(pa_stream* s, void* self)
{
    auto* source = static_cast<PulseCaptureSource*>(self);
    switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
        source->ready = true;
        source->deviceIndex = pa_stream_get_device_index(s);
        if (source->sink)
            source->sink->OnSourceReady();
        break;
    case PA_STREAM_FAILED: {
        pa_context* context = pa_stream_get_context(s);
        const int error = pa_context_errno(context);
        if (!source->ready) {
            source->Fail(StartError(error));
            break;
        }
        if (error != PA_ERR_KILLED || source->deviceIndex == PA_INVALID_INDEX) {
            source->Fail(pa_context_get_state(context) == PA_CONTEXT_READY ? CaptureStreamKilled : CaptureServerGone);
            break;
        }
        // Killed: because its device went away, or on its own (by the user or the server)?
        // Once the server answers this, the removal is complete.
        source->DropStream();
        source->classifying = true;
        pa_operation* op = pa_context_get_source_info_by_index(
            context, source->deviceIndex, &PulseCaptureSource::OnKilledDeviceInfo,
            reinterpret_cast<void*>(static_cast<uintptr_t>(source->serial)));
        if (op)
            pa_operation_unref(op);
        else
            source->Fail(CaptureStreamKilled);
        break;
    }
    default:
        break;
    }
}

void PulseCaptureSource::OnKilledDeviceInfo(pa_context*, const pa_source_info* info, int eol, void* serial)
{
    const auto it = Live().find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(serial)));
    if (it == Live().end())
        return;
    PulseCaptureSource* source = it->second;
    if (!source->classifying)
        return;
    if (eol == 0 && info) {
        source->classifying = false;
        source->Fail(CaptureStreamKilled);
    } else {
        source->classifying = false;
        source->Fail(CaptureDeviceGone);
    }
}

void PulseCaptureSource::OnRead(pa_stream* s, size_t, void* self)
{
    auto* source = static_cast<PulseCaptureSource*>(self);
    while (source->stream == s && pa_stream_readable_size(s) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s, &data, &bytes) < 0) {
            source->Fail(CaptureIoError);
            return;
        }
        if (bytes == 0)
            return;
        if (data)
            source->Deliver(data, bytes);
        else
            source->DeliverSilence(bytes); // a hole: what was lost keeps its time
        if (source->stream == s)
            pa_stream_drop(s);
    }
}

void PulseCaptureSource::OnSuspended(pa_stream* s, void* self)
{
    auto* source = static_cast<PulseCaptureSource*>(self);
    if (source->ready && pa_stream_is_suspended(s) == 1)
        source->Fail(CaptureSuspended);
}

void PulseCaptureSource::OnMoved(pa_stream* s, void* self)
{
    static_cast<PulseCaptureSource*>(self)->deviceIndex = pa_stream_get_device_index(s);
}

void PulseCaptureSource::OnDeviceRemoved(uint32_t index)
{
    if (ready && !failed && !device.empty() && index == deviceIndex)
        Fail(CaptureDeviceGone);
}

void PulseCaptureSource::OnDefaultSourceChanged(const std::string& name)
{
    if (!device.empty() || !ready || failed || !stream || name.empty())
        return;
    const char* current = pa_stream_get_device_name(stream);
    if (current && name == current)
        return;
    if (pa_operation* op = pa_context_move_source_output_by_name(connection->Context(), pa_stream_get_index(stream),
                                                                  name.c_str(), nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseCaptureSource::Deliver(const void* data, size_t bytes)
{
    if (!sink || failed)
        return;
    if (convert) {
        converter.Feed(static_cast<const char*>(data), bytes, *sink);
        return;
    }
    // The server hands out whole frames; a copy only when its block is not aligned.
    const size_t samples = bytes / sizeof(int16_t);
    if (reinterpret_cast<uintptr_t>(data) % alignof(int16_t) == 0) {
        sink->OnSamples(static_cast<const int16_t*>(data), samples);
        return;
    }
    int16_t aligned[256];
    const char* in = static_cast<const char*>(data);
    for (size_t done = 0; done < samples && sink;) {
        const size_t n = std::min(samples - done, std::size(aligned));
        std::memcpy(aligned, in + done * sizeof(int16_t), n * sizeof(int16_t));
        sink->OnSamples(aligned, n);
        done += n;
    }
}

void PulseCaptureSource::DeliverSilence(size_t bytes)
{
    static const char zeros[1024] = {};
    while (bytes > 0 && sink && !failed) {
        const size_t n = std::min(bytes, sizeof zeros);
        Deliver(zeros, n);
        bytes -= n;
    }
}

void PulseCaptureSource::Fail(int code)
{
    if (failed)
        return;
    failed = true;
    classifying = false;
    DropStream();
    if (attached) {
        connection->Detach(this);
        attached = false;
    }
    if (CaptureSink* target = sink)
        target->OnSourceError(code);
}

void PulseCaptureSource::DropStream()
{
    if (!stream)
        return;
    ReleaseStream(std::exchange(stream, nullptr));
}
