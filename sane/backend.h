// The backend's state between sane_init and sane_exit: the configured devices and the one
// device that may be open (the driver serves one scanner per process).
#pragma once

#include <map>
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

    // The devices whose port library can be loaded; `prefixed` names carry "tarnwick:" as
    // frontends see them through libsane's dll layer.
    const SANE_Device** Devices(bool prefixed);
    SANE_Status Open(const char* name, SANE_Handle& handle);
    // Null for a handle that is not the open device.
    ScannerDevice* Find(SANE_Handle handle) const;
    void Close(SANE_Handle handle);

private:
    // What a device list shows of an entry.
    struct Listed {
        std::string name;
        std::string model;
        const char* type = nullptr;
    };

    Listed Describe(const DeviceEntry& entry, bool prefixed) const;
    const std::string& PortLibraryOf(const DeviceEntry& entry) const;

    BackendConfig config_;
    LibraryPaths paths_;
    // The model each device reported when it was last opened, by device name.
    std::map<std::string, std::string> openedModels_;
    std::vector<Listed> listed_;
    std::vector<SANE_Device> devices_;
    std::vector<const SANE_Device*> list_;
    std::unique_ptr<ScannerDevice> open_;
};

}  // namespace tarnwick::sane
