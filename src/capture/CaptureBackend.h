#pragma once

#include "capture/CaptureSource.h"

#include <memory>
#include <string>
#include <vector>

// The audio system as the analyser sees it: a list of capture devices and a way to make a
// source for one of them. The real one is Qt Multimedia; tests install scripted ones.
// User-interface thread only.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    // Product names of the capture devices in id order, UTF-8, at most 31 characters each;
    // an empty name for a device whose name cannot be read.
    virtual std::vector<std::string> DeviceNames() = 0;
    // A source for device deviceId (0 to n - 1 of the list above, -1 the system's default
    // input), or null with *error set to a CaptureError.
    virtual std::unique_ptr<CaptureSource> CreateSource(int deviceId, int* error) = 0;
};

// Qt Multimedia. Devices are opened for 16-bit mono at 11025 Hz; a device that cannot
// record that, or every device when preferDeviceFormat is set (for tests of the
// conversion), is opened at its preferred format and converted on the capture thread.
std::unique_ptr<CaptureBackend> MakeQtCaptureBackend(bool preferDeviceFormat = false);
