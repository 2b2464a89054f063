#include "backend.h"

namespace tarnwick::sane {

Backend::Backend(BackendConfig config, LibraryPaths paths) : config_(std::move(config)), paths_(std::move(paths)) {}

const SANE_Device** Backend::Devices(bool prefixed) {
    names_.clear();
    devices_.clear();
    list_.clear();
    for (const DeviceEntry& entry : config_.devices) {
        names_.push_back((prefixed ? "tarnwick:" : "") + entry.Name());
    }
    for (std::size_t i = 0; i < config_.devices.size(); ++i) {
        const bool simulated = config_.devices[i].kind == DeviceEntry::Kind::Simulator;
        devices_.push_back({names_[i].c_str(), "Tarnwick", simulated ? "simulated scanner" : "scanner",
                            "flatbed scanner"});
    }
    for (const SANE_Device& device : devices_) list_.push_back(&device);
    list_.push_back(nullptr);
    return list_.data();
}

SANE_Status Backend::Open(const char* name, SANE_Handle& handle) {
    if (name == nullptr) return SANE_STATUS_INVAL;
    // An empty name asks for the first device.
    const DeviceEntry* entry = name[0] == '\0' ? (config_.devices.empty() ? nullptr : &config_.devices.front())
                                               : FindDevice(config_, name);
    if (entry == nullptr) return SANE_STATUS_INVAL;
    if (open_) return SANE_STATUS_DEVICE_BUSY;
    const SANE_Status status = ScannerDevice::Open(*entry, paths_, open_);
    if (status == SANE_STATUS_GOOD) handle = open_.get();
    return status;
}

ScannerDevice* Backend::Find(SANE_Handle handle) const {
    return handle != nullptr && handle == open_.get() ? open_.get() : nullptr;
}

void Backend::Close(SANE_Handle handle) {
    if (Find(handle) != nullptr) open_.reset();
}

}  // namespace tarnwick::sane
