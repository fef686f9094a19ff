#pragma once

#include "capture/CaptureBackend.h"
#include "capture/CaptureErrors.h"
#include "support/TaskThreadLoop.h"

#include <memory>
#include <string>
#include <vector>

// A sound server with no capture devices: the program starts, says so, and goes on.
class NoDevices final : public CaptureBackend {
public:
    CaptureLoop& Loop() override { return loop; }
    std::vector<std::string> DeviceNames() override { return {}; }
    std::unique_ptr<CaptureSource> CreateSource(int, int* error) override
    {
        *error = CaptureNoDevice;
        return nullptr;
    }

private:
    TaskThreadLoop loop;
};
