// tarnwick.conf: the devices the backend offers and where it finds the driver and the simulator.
//
//   # a comment
//   sim esc-b8,adf,sheets=3      a simulated scanner (a TESSPORT_SIM profile)
//   /opt/scanner/libtessport.so  a port library for a real scanner
//   driver /usr/lib/tarnwick/libtarnwick.so
//   simulator /usr/lib/tarnwick/libtessport.so
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::sane {

struct DeviceEntry {
    enum class Kind { Simulator, PortLibrary };
    Kind kind = Kind::Simulator;
    std::string target;  // the profile, or the port library's path

    // "sim:PROFILE" or "port:PATH": the backend's name for the device.
    std::string Name() const;
};

struct BackendConfig {
    std::vector<DeviceEntry> devices;
    std::string driverPath;     // empty: the backend's built-in default
    std::string simulatorPath;  // likewise
    std::vector<std::string> warnings;  // lines that were not understood, with their numbers
};

BackendConfig ParseConfig(std::string_view text);

// The folders searched for tarnwick.conf, from SANE_CONFIG_DIR as every backend reads it: a
// colon-separated list; a trailing colon (or an unset variable) adds the default folder.
std::vector<std::string> ConfigDirectories(const char* saneConfigDir, const std::string& defaultDir);

// Reads tarnwick.conf from the first folder that has one. `found` tells whether any had.
BackendConfig LoadConfig(const std::vector<std::string>& directories, bool& found);

// The entry a device name stands for ("sim:esc-b8", "port:/path", with or without the
// "tarnwick:" prefix that libsane's dll layer adds); null when none is configured by that name.
const DeviceEntry* FindDevice(const BackendConfig& config, std::string_view name);

}  // namespace tarnwick::sane
