#pragma once

#include "capture/TaskQueue.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/sample.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PulseCaptureSource;
class PulseLoop;

// A capture device as the server lists it.
struct PulseDevice {
    uint32_t index = 0;
    std::string name;        // the server's name, which pins a stream to the device
    std::string description; // what the user is shown
    pa_sample_spec spec{};
};

// What the capture thread learns of the server's devices, for the user-interface thread.
struct PulseDirectory {
    std::mutex mutex;
    bool known = false;     // the list was received, or the server is out of reach
    bool connected = false; // the list is the server's own, not the empty one of no server
    std::vector<PulseDevice> devices;
    std::string defaultSource;
    WakeCounter changed; // signalled after every change of the above
};

// The one connection to the sound server, on the capture thread: connects on demand
// (again after the server went away), keeps the device list current from the server's
// events, and tells the sources that use it of the server's loss, removed devices and a
// new default source. Capture thread only, except where noted.
class PulseConnection {
public:
    PulseConnection(PulseLoop& loop, std::shared_ptr<PulseDirectory> directory);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Connects unless connected or connecting.
    void Connect();
    // Disconnects for good; the sources were stopped before.
    void Shutdown();

    bool Ready() const { return state == State::Ready; }
    pa_context* Context() const { return context; }

    // A source that waits for the connection or records through it; Ready() sources get
    // OnConnectionReady, all of them the server's loss. Detach before the source goes.
    void Attach(PulseCaptureSource* source);
    void Detach(PulseCaptureSource* source);

private:
    enum class State { Idle, Connecting, Ready, Failed };

    static void OnState(pa_context* c, void* self);
    static void OnEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self);
    static void OnServerInfo(pa_context* c, const pa_server_info* info, void* self);
    static void OnSourceInfo(pa_context* c, const pa_source_info* info, int eol, void* self);

    void Failed();
    void RefreshDevices();
    void PublishDevices(bool known, bool connected);

    PulseLoop& loop;
    std::shared_ptr<PulseDirectory> directory;
    pa_context* context = nullptr;
    State state = State::Idle;
    bool wasReady = false; // this context reached Ready
    std::vector<PulseCaptureSource*> sources;
    std::vector<PulseDevice> devices;
    std::vector<PulseDevice> collecting;
    bool refreshing = false;
    bool refreshAgain = false;
    std::string defaultSource;
};
