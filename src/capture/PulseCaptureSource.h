#pragma once

#include "capture/CaptureSource.h"
#include "capture/PulseConnection.h"
#include "capture/SampleConverter.h"

#include <pulse/sample.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>

#include <cstdint>
#include <memory>
#include <string>

// Records from one source of the sound server. Made on the user-interface thread; every
// member after that runs on the capture thread. A named device is pinned (the server may
// not move the stream, so its loss is seen); the default device (an empty name) follows
// the server's default source.
class PulseCaptureSource final : public CaptureSource, private PulseConnectionClient {
public:
    // deviceSpec, when not null, is the device's own format to record in and convert.
    PulseCaptureSource(std::shared_ptr<PulseConnection> connection, std::string device,
                       const pa_sample_spec* deviceSpec);
    ~PulseCaptureSource() override;

    int Start(CaptureSink& sink) override;
    void Stop() override;

private:
    void OnConnectionReady() override;
    void OnConnectionFailed(int code) override;
    void OnDeviceRemoved(uint32_t index) override;
    void OnDefaultSourceChanged(const std::string& name) override;

    static void OnStreamState(pa_stream* s, void* self);
    static void OnRead(pa_stream* s, size_t length, void* self);
    static void OnSuspended(pa_stream* s, void* self);
    static void OnMoved(pa_stream* s, void* self);
    static void OnKilledDeviceInfo(pa_context* c, const pa_source_info* info, int eol, void* serial);

    void OpenStream();
    void Deliver(const void* data, size_t bytes);
    void DeliverSilence(size_t bytes);
    void Fail(int code);
    void DropStream();

    std::shared_ptr<PulseConnection> connection;
    const std::string device;
    const bool convert;
    pa_sample_spec spec{};
    SampleConverter converter;
    uint64_t serial;
    CaptureSink* sink = nullptr;
    pa_stream* stream = nullptr;
    uint32_t deviceIndex = PA_INVALID_INDEX;
    bool attached = false;
    bool ready = false;
    bool failed = false;
    bool classifying = false;
};
