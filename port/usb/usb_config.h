// Which USB scanner the port library drives and how long it waits: from TESSPORT_USB, else
// from the first usb.conf that exists. No ids are built in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessport_usb {

struct UsbId {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    bool operator==(const UsbId&) const = default;
};

// Long enough for a cold lamp to warm up before the first block and for an automatic focus run.
inline constexpr std::uint32_t kDefaultTimeoutSeconds = 120;
inline constexpr std::uint32_t kMaxTimeoutSeconds = 3600;

struct UsbConfig {
    std::vector<UsbId> ids;  // in the order configured; the first one present is used
    // From TESSPORT_USB's "@BUS:ADDRESS": only the device at this place.
    std::optional<std::uint8_t> bus;
    std::optional<std::uint8_t> address;
    std::uint32_t timeoutSeconds = kDefaultTimeoutSeconds;
    std::string source;  // where the ids came from, for messages
    std::vector<std::string> problems;  // lines or values that were ignored
};

// "VVVV:PPPP" or "VVVV:PPPP@BUS:ADDRESS" (hexadecimal ids, decimal bus and address).
bool ParseDeviceSelector(std::string_view text, UsbConfig& config);
// The text of a usb.conf: "usb 0xVVVV 0xPPPP" lines, "timeout SECONDS", '#' comments.
void ParseConfigText(std::string_view text, const std::string& fileName, UsbConfig& config);
// A timeout in whole seconds, 1 to kMaxTimeoutSeconds.
std::optional<std::uint32_t> ParseTimeout(std::string_view text);

// Where the configuration files are looked for, the user's first.
std::vector<std::string> ConfigFileCandidates();
// TESSPORT_USB, else the first configuration file that exists; TESSPORT_USB_TIMEOUT overrides
// the timeout.
UsbConfig LoadConfig();

}  // namespace tessport_usb
