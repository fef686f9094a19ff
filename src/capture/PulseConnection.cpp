#include "capture/PulseConnection.h"

#include "capture/CaptureErrors.h"
#include "capture/PulseLoop.h"

#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>

#include <algorithm>

PulseConnection::PulseConnection(PulseLoop& l, std::shared_ptr<PulseDirectory> d)
    : loop(l), directory(std::move(d))
{
}

PulseConnection::~PulseConnection()
{
    Shutdown();
}

void PulseConnection::Connect()
{
    if (state == State::Connecting || state == State::Ready)
        return;
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_unref(context);
        context = nullptr;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Sonagrove");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "sonagrove");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "sonagrove");
    context = pa_context_new_with_proplist(loop.Api(), "Sonagrove", properties);
    pa_proplist_free(properties);
    wasReady = false;
    if (!context) {
        Failed();
        return;
    }
    state = State::Connecting;
    pa_context_set_state_callback(context, &PulseConnection::OnState, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        Failed();
}

void PulseConnection::Shutdown()
{
    clients.clear();
    if (!context)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
    state = State::Idle;
}

void PulseConnection::Attach(PulseConnectionClient* client)
{
    if (std::find(clients.begin(), clients.end(), client) == clients.end())
        clients.push_back(client);
    if (state == State::Ready)
        client->OnConnectionReady();
    else
        Connect();
}

void PulseConnection::Detach(PulseConnectionClient* client)
{
    clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
}

void PulseConnection::Tell(const std::function<void(PulseConnectionClient&)>& message)
{
    // A copy: a client may detach itself, or another, while it is told.
    const std::vector<PulseConnectionClient*> told = clients;
    for (PulseConnectionClient* client : told) {
        if (std::find(clients.begin(), clients.end(), client) != clients.end())
            message(*client);
    }
}

void PulseConnection::OnState(pa_context* c, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: {
        connection->state = State::Ready;
        connection->wasReady = true;
        pa_context_set_subscribe_callback(c, &PulseConnection::OnEvent, self);
        if (pa_operation* op = pa_context_subscribe(
                c, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr))
            pa_operation_unref(op);
        connection->RefreshDevices();
        connection->Tell([](PulseConnectionClient& c) { c.OnConnectionReady(); });
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        connection->Failed();
        break;
    default:
        break;
    }
}

void PulseConnection::Failed()
{
    const int code = wasReady ? CaptureServerGone : CaptureNoServer;
    state = State::Failed;
    refreshing = false;
    refreshAgain = false;
    listed = false;
    devices.clear();
    defaultSource.clear();
    PublishDevices(true, false);
    const std::vector<PulseConnectionClient*> affected = clients;
    clients.clear();
    for (PulseConnectionClient* c : affected)
        c->OnConnectionFailed(code);
}

void PulseConnection::OnEvent(pa_context* c, pa_subscription_event_type_t type, uint32_t index, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        if (pa_operation* op = pa_context_get_server_info(c, &PulseConnection::OnServerInfo, self))
            pa_operation_unref(op);
        return;
    }
    if (facility != PA_SUBSCRIPTION_EVENT_SOURCE)
        return;
    if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        connection->Tell([index](PulseConnectionClient& c) { c.OnDeviceRemoved(index); });
    }
    connection->RefreshDevices();
}

void PulseConnection::RefreshDevices()
{
    if (refreshing) {
        refreshAgain = true;
        return;
    }
    refreshing = true;
    collecting.clear();
    if (pa_operation* op = pa_context_get_server_info(context, &PulseConnection::OnServerInfo, this))
        pa_operation_unref(op);
    if (pa_operation* op = pa_context_get_source_info_list(context, &PulseConnection::OnSourceInfo, this))
        pa_operation_unref(op);
    else
        refreshing = false;
}

void PulseConnection::OnServerInfo(pa_context*, const pa_server_info* info, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    if (!info)
        return;
    const std::string name = info->default_source_name ? info->default_source_name : "";
    if (name == connection->defaultSource)
        return;
    connection->defaultSource = name;
    connection->PublishDevices(false, connection->state == State::Ready);
    connection->Tell([&name](PulseConnectionClient& c) { c.OnDefaultSourceChanged(name); });
}

void PulseConnection::OnSourceInfo(pa_context* c, const pa_source_info* info, int eol, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    if (eol == 0 && info) {
        // Monitors of outputs are not microphones.
        if (info->monitor_of_sink == PA_INVALID_INDEX)
            connection->collecting.push_back({info->index, info->name ? info->name : "",
                                              info->description ? info->description : "", info->sample_spec});
        return;
    }
    connection->refreshing = false;
    if (eol < 0) {
        connection->refreshAgain = false;
        return;
    }
    connection->devices = std::move(connection->collecting);
    connection->collecting.clear();
    connection->listed = true;
    connection->PublishDevices(true, connection->state == State::Ready);
    if (connection->refreshAgain && pa_context_get_state(c) == PA_CONTEXT_READY) {
        connection->refreshAgain = false;
        connection->RefreshDevices();
    }
}

void PulseConnection::PublishDevices(bool known, bool connected)
{
    {
        std::lock_guard lock(directory->mutex);
        if (known)
            directory->known = true;
        directory->connected = connected;
        directory->listed = connected && listed;
        directory->devices = devices;
        directory->defaultSource = defaultSource;
    }
    directory->changed.Signal();
}

void ReleaseStream(pa_stream* stream)
{
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream, nullptr, nullptr);
    pa_stream_set_moved_callback(stream, nullptr, nullptr);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_CREATING || state == PA_STREAM_READY)
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}
