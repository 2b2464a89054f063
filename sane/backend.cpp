#include "backend.h"

#include <filesystem>

#include "driver_library.h"
#include "system.h"

namespace tarnwick::sane {

namespace {

constexpr const char* kVendor = "Tarnwick";

bool Loads(const std::string& library) {
    std::string error;
    const source::LoadedLibrary loaded(source::os::OpenLibrary(library, false, error));
    return loaded.Handle() != nullptr;
}

}  // namespace

Backend::Backend(BackendConfig config, LibraryPaths paths) : config_(std::move(config)), paths_(std::move(paths)) {}

const std::string& Backend::PortLibraryOf(const DeviceEntry& entry) const {
    return entry.kind == DeviceEntry::Kind::Simulator ? paths_.simulator : entry.target;
}

Backend::Listed Backend::Describe(const DeviceEntry& entry, bool prefixed) const {
    Listed listed{(prefixed ? "tarnwick:" : "") + entry.Name(), {}, "flatbed scanner"};
    if (entry.kind == DeviceEntry::Kind::Simulator) {
        // Simulated scanners of one profile share a model name; their options tell them apart.
        listed.model = entry.target;
        listed.type = "virtual device";
    } else if (const auto known = openedModels_.find(entry.Name()); known != openedModels_.end()) {
        listed.model = known->second;
    } else {
        // Not opened yet: the scanner is not asked while listing, so its port library names it.
        listed.model = std::filesystem::path(entry.target).filename().string();
    }
    return listed;
}

const SANE_Device** Backend::Devices(bool prefixed) {
    listed_.clear();
    devices_.clear();
    list_.clear();
    for (const DeviceEntry& entry : config_.devices) {
        // A port library that is already loaded (the open device's) loads again at once.
        if (Loads(PortLibraryOf(entry))) listed_.push_back(Describe(entry, prefixed));
    }
    for (const Listed& listed : listed_) {
        devices_.push_back({listed.name.c_str(), kVendor, listed.model.c_str(), listed.type});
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
    if (status != SANE_STATUS_GOOD) return status;
    handle = open_.get();
    const std::string model = open_->Model();
    if (!model.empty()) openedModels_[entry->Name()] = model;
    return SANE_STATUS_GOOD;
}

ScannerDevice* Backend::Find(SANE_Handle handle) const {
    return handle != nullptr && handle == open_.get() ? open_.get() : nullptr;
}

void Backend::Close(SANE_Handle handle) {
    if (Find(handle) != nullptr) open_.reset();
}

}  // namespace tarnwick::sane
