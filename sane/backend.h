// The backend's state between sane_init and sane_exit: the configured devices and the one
// device that may be open (the driver serves one scanner per process).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config_file.h"
#include "sane_api.h"
#include "scanner_device.h"

namespace tarnwick::sane {

class Backend {
public:
    Backend(BackendConfig config, LibraryPaths paths);

    // The device list; `prefixed` names carry "tarnwick:" as frontends see them through
    // libsane's dll layer.
    const SANE_Device** Devices(bool prefixed);
    SANE_Status Open(const char* name, SANE_Handle& handle);
    // Null for a handle that is not the open device.
    ScannerDevice* Find(SANE_Handle handle) const;
    void Close(SANE_Handle handle);

private:
    BackendConfig config_;
    LibraryPaths paths_;
    std::vector<std::string> names_;
    std::vector<SANE_Device> devices_;
    std::vector<const SANE_Device*> list_;
    std::unique_ptr<ScannerDevice> open_;
};

}  // namespace tarnwick::sane
