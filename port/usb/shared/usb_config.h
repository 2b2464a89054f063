// Which USB scanner a port library drives and how long it waits: from TESSPORT_USB, else from
// the first usb.conf that exists. No ids are built in.
//
// A system layer provides: the configuration files to look for, in order (LoadConfig's
// argument), and nothing else; the environment is read with std::getenv.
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

// A model the port may drive, with the interface to claim where the device needs it named.
struct UsbModel {
    UsbId id;
    std::optional<std::uint8_t> interfaceNumber;  // none: chosen from the descriptors
    bool operator==(const UsbModel&) const = default;
};

// Long enough for a cold lamp to warm up before the first block and for an automatic focus run.
inline constexpr std::uint32_t kDefaultTimeoutSeconds = 120;
inline constexpr std::uint32_t kMaxTimeoutSeconds = 3600;

struct UsbConfig {
    std::vector<UsbModel> models;  // in the order configured, each once; the first one present is used
    // From TESSPORT_USB's "@BUS:ADDRESS": only the device at this place.
    std::optional<std::uint8_t> bus;
    std::optional<std::uint8_t> address;
    std::uint32_t timeoutSeconds = kDefaultTimeoutSeconds;
    std::string source;  // where the models came from, for messages
    std::vector<std::string> problems;  // lines or values that were ignored
};

// "VVVV:PPPP" or "VVVV:PPPP@BUS:ADDRESS" (hexadecimal ids, decimal bus and address).
bool ParseDeviceSelector(std::string_view text, UsbConfig& config);
// The text of a usb.conf: "usb 0xVVVV 0xPPPP [interface N]" lines, "timeout SECONDS", '#'
// comments; a UTF-8 byte-order mark at the start is skipped.
void ParseConfigText(std::string_view text, const std::string& fileName, UsbConfig& config);
// A timeout in whole seconds, 1 to kMaxTimeoutSeconds.
std::optional<std::uint32_t> ParseTimeout(std::string_view text);

// TESSPORT_USB when it is set and valid (a malformed one is reported), else the first of
// `files` that exists;
// TESSPORT_USB_TIMEOUT overrides the timeout.
UsbConfig LoadConfig(const std::vector<std::string>& files);

// The value of an environment variable that is set and not empty, else null.
const char* Environment(const char* name);

// The interface usb.conf names for this model, if any.
std::optional<std::uint8_t> ConfiguredInterface(const UsbConfig& config, const UsbId& id);

}  // namespace tessport_usb
