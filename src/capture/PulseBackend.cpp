#include "capture/CaptureBackend.h"

#include "capture/CaptureErrors.h"
#include "capture/PulseCaptureSource.h"
#include "capture/PulseConnection.h"
#include "capture/PulseLoop.h"
#include "capture/RecordingSource.h"

#include <QSocketNotifier>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// At most 31 bytes, cut at a whole UTF-8 character, so that what is listed is what the
// settings can hold.
std::string DeviceName(const std::string& description)
{
    constexpr size_t MaxBytes = 31;
    if (description.size() <= MaxBytes)
        return description;
    size_t end = MaxBytes;
    while (end > 0 && (static_cast<unsigned char>(description[end]) & 0xC0) == 0x80)
        --end;
    return description.substr(0, end);
}

class PulseBackend final : public CaptureBackend {
public:
    explicit PulseBackend(bool prefer) : preferDeviceFormat(prefer) {}

    bool Start()
    {
        if (!directory->changed.Valid() || !loop.Start())
            return false;
        connection = std::make_shared<PulseConnection>(loop, directory);
        notifier = std::make_unique<QSocketNotifier>(directory->changed.Descriptor(), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { OnDirectoryChanged(); });
        auto c = connection;
        return loop.Post([c] { c->Connect(); });
    }

    ~PulseBackend() override
    {
        notifier.reset();
        if (connection) {
            auto c = connection;
            loop.Post([c] { c->Shutdown(); });
        }
        loop.Stop();
        if (connection)
            connection->Shutdown();
    }

    CaptureLoop& Loop() override { return loop; }

    bool DevicesKnown() override
    {
        std::lock_guard lock(directory->mutex);
        return directory->known;
    }

    int ListFailure() override
    {
        std::lock_guard lock(directory->mutex);
        return directory->known && !directory->connected ? CaptureNoServer : CaptureOk;
    }

    void WhenDevicesKnown(std::function<void()> known) override
    {
        waiting.push_back(std::move(known));
        // Also when already known: the caller is answered from the event loop.
        directory->changed.Signal();
    }

    std::vector<std::string> DeviceNames() override
    {
        TakeSnapshot();
        std::vector<std::string> names;
        for (const PulseDevice& d : snapshot)
            names.push_back(DeviceName(d.description));
        return names;
    }

    std::unique_ptr<CaptureSource> CreateSource(int deviceId, int* error) override
    {
        TakeSnapshot();
        std::string name;
        std::optional<pa_sample_spec> spec;
        if (deviceId == -1) {
            std::lock_guard lock(directory->mutex);
            // Without a connection, or before its list has arrived (the server's answer about
            // its default source comes first), the source finds out itself.
            if (directory->listed && directory->devices.empty()) {
                *error = CaptureNoDevice;
                return nullptr;
            }
            for (const PulseDevice& d : directory->devices) {
                if (d.name == directory->defaultSource)
                    spec = d.spec;
            }
        } else if (deviceId >= 0 && static_cast<size_t>(deviceId) < snapshot.size()) {
            name = snapshot[static_cast<size_t>(deviceId)].name;
            spec = snapshot[static_cast<size_t>(deviceId)].spec;
        } else {
            *error = CaptureBadDevice;
            return nullptr;
        }
        *error = CaptureOk;
        return std::make_unique<PulseCaptureSource>(connection, name,
                                                    preferDeviceFormat && spec ? &*spec : nullptr);
    }

    std::unique_ptr<CaptureSource> CreateRecordingSource(std::shared_ptr<const DecodedSound> sound,
                                                         std::shared_ptr<RecordingState> state, bool play,
                                                         double speed, int* error) override
    {
        *error = CaptureOk;
        return std::make_unique<RecordingSource>(loop, connection, std::move(sound), std::move(state), play, speed);
    }

private:
    // Ids stay tied to the devices as they were first listed, for the whole run: a device
    // that arrives later is added at the end, one that goes keeps its place (opening it
    // then fails).
    void TakeSnapshot()
    {
        std::lock_guard lock(directory->mutex);
        if (!directory->known)
            return;
        for (const PulseDevice& d : directory->devices) {
            const bool listed = std::any_of(snapshot.begin(), snapshot.end(),
                                            [&](const PulseDevice& s) { return s.name == d.name; });
            if (!listed)
                snapshot.push_back(d);
        }
    }

    void OnDirectoryChanged()
    {
        directory->changed.Drain();
        if (waiting.empty() || !DevicesKnown())
            return;
        std::vector<std::function<void()>> due;
        due.swap(waiting);
        for (auto& known : due)
            known();
    }

    bool preferDeviceFormat;
    PulseLoop loop;
    std::shared_ptr<PulseDirectory> directory = std::make_shared<PulseDirectory>();
    std::shared_ptr<PulseConnection> connection;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<std::function<void()>> waiting;
    std::vector<PulseDevice> snapshot;
};

} // namespace

std::unique_ptr<CaptureBackend> MakePulseCaptureBackend(bool preferDeviceFormat)
{
    auto backend = std::make_unique<PulseBackend>(preferDeviceFormat);
    if (!backend->Start())
        return nullptr;
    return backend;
}
