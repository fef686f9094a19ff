#pragma once

#include "capture/TaskQueue.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/sample.h>
#include <pulse/stream.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
    bool listed = false;    // connected, and the server's list of sources has arrived since
    std::vector<PulseDevice> devices;
    std::string defaultSource;
    WakeCounter changed; // signalled after every change of the above
};

// What records (or, later, plays) through the connection. Capture thread only.
// Lets go of a stream of the connection: no callback of it runs again, it is disconnected when
// it is still live, and the reference is dropped. On the capture thread.
void ReleaseStream(pa_stream* stream);

class PulseConnectionClient {
public:
    // The connection is ready for streams (at once, when it already was).
    virtual void OnConnectionReady() = 0;
    // It failed or was lost; code is a CaptureError. The client is detached already.
    virtual void OnConnectionFailed(int code) = 0;
    // The server removed the device with this index.
    virtual void OnDeviceRemoved(uint32_t) {}
    // The server's default source is now `name`.
    virtual void OnDefaultSourceChanged(const std::string&) {}

protected:
    ~PulseConnectionClient() = default;
};

// The one connection to the sound server, on the capture thread: connects on demand
// (again after the server went away), keeps the device list current from the server's
// events, and tells its clients of the server's loss, removed devices and a new default
// source. Capture thread only, except where noted.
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

    // A client that waits for the connection or uses it: told when it is ready and of the
    // server's loss and events. Detach before the client goes.
    void Attach(PulseConnectionClient* client);
    void Detach(PulseConnectionClient* client);

private:
    enum class State { Idle, Connecting, Ready, Failed };

    static void OnState(pa_context* c, void* self);
    static void OnEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self);
    static void OnServerInfo(pa_context* c, const pa_server_info* info, void* self);
    static void OnSourceInfo(pa_context* c, const pa_source_info* info, int eol, void* self);

    void Tell(const std::function<void(PulseConnectionClient&)>& message);
    void Failed();
    void RefreshDevices();
    void PublishDevices(bool known, bool connected);

    PulseLoop& loop;
    std::shared_ptr<PulseDirectory> directory;
    pa_context* context = nullptr;
    State state = State::Idle;
    bool wasReady = false; // this context reached Ready
    std::vector<PulseConnectionClient*> clients;
    std::vector<PulseDevice> devices;
    std::vector<PulseDevice> collecting;
    bool refreshing = false;
    bool listed = false; // the list of sources arrived since this context reached Ready
    bool refreshAgain = false;
    std::string defaultSource;
};
