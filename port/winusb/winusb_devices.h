// The scanners bound to WinUSB that are plugged in, found through SetupAPI by the device
// interface the INF registers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winusb_api.h"

namespace tessport_winusb {

struct PresentDevice {
    std::wstring path;  // for CreateFile
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    // Where it is plugged in, as Device Manager's "Location" shows it ("Port_#0002.Hub_#0001"):
    // the hub is the place's bus, the port its address. 0 when Windows did not say.
    std::uint8_t hub = 0;
    std::uint8_t port = 0;
};

// The ids in a USB device interface path ("\\?\usb#vid_1a2b&pid_3c4d#...").
std::optional<std::pair<std::uint16_t, std::uint16_t>> IdsFromPath(std::wstring_view path);
// Hub and port from "Port_#PPPP.Hub_#HHHH"; nullopt for any other text.
std::optional<std::pair<std::uint8_t, std::uint8_t>> HubAndPortFromLocation(std::wstring_view location);

// Every device with the scanner interface, in the order SetupAPI lists them.
std::vector<PresentDevice> ListScannerInterfaces(const WinUsbApi& api);

}  // namespace tessport_winusb
