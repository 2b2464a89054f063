// Which interface and alternate setting of a USB device the scanner speaks on, chosen from its
// configuration descriptor: the one with a bulk IN and a bulk OUT endpoint, vendor-specific
// first, never a printer's or a mass-storage one (an all-in-one device has those beside the
// scanner, with the system's own drivers bound to them).
//
// A system layer provides: the active configuration's interfaces, either as the raw
// configuration descriptor (ParseConfigurationDescriptor) or copied from the system's parsed
// form into InterfaceSetting; it then claims `interfaceNumber` and, when `alternateSetting` is
// not 0, selects that setting.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessport_usb {

inline constexpr std::uint8_t kClassPrinter = 0x07;
inline constexpr std::uint8_t kClassMassStorage = 0x08;
inline constexpr std::uint8_t kClassVendorSpecific = 0xFF;

struct Endpoint {
    std::uint8_t address = 0;     // bit 7 set: IN
    std::uint8_t attributes = 0;  // bits 0-1: the transfer type (2 = bulk)
    std::uint16_t maxPacketSize = 0;
};

// One alternate setting of one interface.
struct InterfaceSetting {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t alternateSetting = 0;
    std::uint8_t interfaceClass = 0;
    std::vector<Endpoint> endpoints;
};

struct ScannerInterface {
    std::uint8_t interfaceNumber = 0;
    std::uint8_t alternateSetting = 0;
    std::uint8_t in = 0;
    std::uint8_t out = 0;
    std::uint32_t inPacketSize = 0;
};

// The interfaces of a configuration descriptor with everything after it (wTotalLength bytes);
// what is cut short or malformed ends the list there.
std::vector<InterfaceSetting> ParseConfigurationDescriptor(std::span<const std::uint8_t> bytes);

// The setting to use, searched through every alternate setting: with `wanted` (usb.conf names
// the interface) only that interface is considered, whatever its class; else the first
// vendor-specific setting with bulk IN and OUT, then the first of any other class but printer
// and mass storage. None: the device has no interface a scanner could speak on.
std::optional<ScannerInterface> ChooseScannerInterface(const std::vector<InterfaceSetting>& settings,
                                                       std::optional<std::uint8_t> wanted);

}  // namespace tessport_usb
