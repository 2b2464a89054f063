/*
 * Picks the scanner's setting from a device's descriptors. ChooseScannerSetting runs First with a
 * different test for each preference, and First accepts a setting only if PipesOf finds a usable
 * bulk pair in it.
 */
#include "interface_choice.h"

namespace tessport_winusb {

namespace {

constexpr std::uint8_t kVendorSpecific = 0xFF;
constexpr std::uint8_t kPrinter = 7;
constexpr std::uint8_t kMassStorage = 8;

std::optional<std::size_t> First(const std::vector<InterfaceSetting>& settings, auto wanted) {
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (wanted(settings[i]) && PipesOf(settings[i]).Complete()) return i;
    }
    return std::nullopt;
}

}  // namespace

ScannerPipes PipesOf(const InterfaceSetting& setting) {
    ScannerPipes pipes;
    for (const EndpointInfo& endpoint : setting.endpoints) {
        if (!endpoint.bulk) continue;
        if ((endpoint.address & 0x80) != 0) {
            // Zero means not found yet, so later bulk endpoints of the same direction are ignored.
            if (pipes.in == 0) {
                pipes.in = endpoint.address;
                // Bits 0 to 10 hold the packet size: 0x0200 gives 512.
                pipes.inPacketSize = endpoint.maxPacketSize & 0x7FFu;
            }
        } else if (pipes.out == 0) {
            pipes.out = endpoint.address;
        }
    }
    return pipes;
}

std::optional<std::size_t> ChooseScannerSetting(const std::vector<InterfaceSetting>& settings,
                                                std::optional<std::uint8_t> configuredInterface) {
    // A configured interface is final: without a complete setting there, the result is empty and
    // the class search is not tried.
    if (configuredInterface) {
        return First(settings, [&](const InterfaceSetting& s) { return s.interfaceNumber == *configuredInterface; });
    }
    if (const auto vendor = First(settings, [](const InterfaceSetting& s) { return s.interfaceClass == kVendorSpecific; })) {
        return vendor;
    }
    return First(settings, [](const InterfaceSetting& s) {
        return s.interfaceClass != kPrinter && s.interfaceClass != kMassStorage;
    });
}

}  // namespace tessport_winusb
