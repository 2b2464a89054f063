// Which interface and alternate setting of a USB device is the scanner's, from what the
// system reports of its descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessport_winusb {

struct EndpointInfo {
    std::uint8_t address = 0;  // bit 7 set: IN
    bool bulk = false;
    std::uint16_t maxPacketSize = 0;
};

struct InterfaceSetting {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t alternateSetting = 0;
    std::uint8_t interfaceClass = 0;
    std::vector<EndpointInfo> endpoints;
};

struct ScannerPipes {
    std::uint8_t in = 0;
    std::uint8_t out = 0;
    std::uint32_t inPacketSize = 0;
    bool Complete() const { return in != 0 && out != 0 && inPacketSize != 0; }
};

// The first bulk IN and the first bulk OUT endpoint of a setting.
ScannerPipes PipesOf(const InterfaceSetting& setting);

// The setting to use: of the configured interface if there is one; else the first vendor-specific
// (class 0xFF) setting with bulk IN and OUT, else the first other one with them. A printer (7)
// or mass-storage (8) interface is never the scanner's.
std::optional<std::size_t> ChooseScannerSetting(const std::vector<InterfaceSetting>& settings,
                                                std::optional<std::uint8_t> configuredInterface);

}  // namespace tessport_winusb
