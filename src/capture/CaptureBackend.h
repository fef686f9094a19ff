#pragma once

#include "capture/CaptureLoop.h"
#include "capture/CaptureSource.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The audio system as the analyzer sees it: the capture thread, a list of capture devices
// and a way to make a source for one of them. The real one is the sound server's client
// library; tests install scripted ones. User-interface thread only.
struct DecodedSound;
struct RecordingState;

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // The thread where this backend's sources run; outlives every source made here.
    virtual CaptureLoop& Loop() = 0;
    // Whether the device list is known: the server has answered, or is known to be out of
    // reach (the list is then empty).
    virtual bool DevicesKnown() { return true; }
    // Why a known list is empty although there may be devices: CaptureNoServer when the
    // server is out of reach; 0 when the list is the server's own.
    virtual int ListFailure() { return 0; }
    // Calls `known` on this thread once DevicesKnown() holds (not from within this call).
    // The caller bounds the wait itself.
    virtual void WhenDevicesKnown(std::function<void()> known);
    // Product names of the capture devices in id order, UTF-8, at most 31 bytes each; an
    // empty name for a device whose name cannot be read. A device listed once keeps its id
    // for the rest of the run; devices that arrive later come at the end.
    virtual std::vector<std::string> DeviceNames() = 0;
    // A source for device deviceId (0 to n - 1 of the list above, -1 the server's default
    // source, followed when it changes), or null with *error set to a CaptureError.
    virtual std::unique_ptr<CaptureSource> CreateSource(int deviceId, int* error) = 0;
    // A source that delivers `sound` at its own pace and plays it (see RecordingSource),
    // starting to play at once when `play`; null with *error when this audio system cannot.
    virtual std::unique_ptr<CaptureSource> CreateRecordingSource(std::shared_ptr<const DecodedSound> sound,
                                                                 std::shared_ptr<RecordingState> state,
                                                                 bool play, double speed, int* error);
};

// The sound server (PulseAudio's client API, which also serves PipeWire desktops).
// Devices are opened for 16-bit mono at 11025 Hz, which the server converts to; with
// preferDeviceFormat (for tests of the conversion) a device is opened at its own format
// and converted on the capture thread. Connects at once; nothing here waits for the
// server. Null when the client library cannot be set up.
std::unique_ptr<CaptureBackend> MakePulseCaptureBackend(bool preferDeviceFormat = false);
