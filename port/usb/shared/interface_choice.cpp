/*
 * Turns a raw configuration descriptor into a list of interface settings and picks the one to talk
 * to. The list holds one entry per alternate setting in descriptor order, and the choice walks it
 * in that order, so among settings of equal rank the earliest wins. Both steps work only on their
 * arguments and keep nothing between calls.
 */
#include "interface_choice.h"

namespace tessport_usb {

namespace {

constexpr std::uint8_t kDescriptorInterface = 4;
constexpr std::uint8_t kDescriptorEndpoint = 5;
constexpr std::uint8_t kTransferTypeMask = 0x03;
constexpr std::uint8_t kTransferBulk = 0x02;
constexpr std::uint8_t kDirectionIn = 0x80;
// Bits 11-12 of wMaxPacketSize count extra transactions per microframe, not bytes.
constexpr std::uint16_t kPacketSizeMask = 0x07FF;

// The bulk IN and OUT endpoints of one setting, or none.
std::optional<ScannerInterface> BulkPair(const InterfaceSetting& setting) {
    ScannerInterface pair;
    pair.interfaceNumber = setting.interfaceNumber;
    pair.alternateSetting = setting.alternateSetting;
    for (const Endpoint& endpoint : setting.endpoints) {
        if ((endpoint.attributes & kTransferTypeMask) != kTransferBulk) continue;
        if ((endpoint.address & kDirectionIn) != 0) {
            // The first endpoint in each direction wins. Zero can mean "none yet" because endpoint
            // 0 is the control endpoint and is never bulk.
            if (pair.in == 0) {
                pair.in = endpoint.address;
                pair.inPacketSize = endpoint.maxPacketSize & kPacketSizeMask;
            }
        } else if (pair.out == 0) {
            pair.out = endpoint.address;
        }
    }
    // A packet size of 0 is refused too, since reads divide by it when they round up to whole
    // packets.
    if (pair.in == 0 || pair.out == 0 || pair.inPacketSize == 0) return std::nullopt;
    return pair;
}

}  // namespace

std::vector<InterfaceSetting> ParseConfigurationDescriptor(std::span<const std::uint8_t> bytes) {
    std::vector<InterfaceSetting> settings;
    std::size_t pos = 0;
    while (pos + 2 <= bytes.size()) {
        const std::size_t length = bytes[pos];
        // A length of 0 would never advance and loop for ever; one past the end would read outside
        // the bytes.
        if (length < 2 || pos + length > bytes.size()) break;
        const std::span<const std::uint8_t> d = bytes.subspan(pos, length);
        if (d[1] == kDescriptorInterface && length >= 9) {
            settings.push_back(InterfaceSetting{d[2], d[3], d[5], {}});
        } else if (d[1] == kDescriptorEndpoint && length >= 7 && !settings.empty()) {
            // An endpoint belongs to the interface descriptor before it. The size is
            // little-endian: bytes 0x00 0x02 give 0x0200, 512.
            settings.back().endpoints.push_back(
                Endpoint{d[2], d[3], static_cast<std::uint16_t>(d[4] | (d[5] << 8))});
        }
        pos += length;
    }
    return settings;
}

std::optional<ScannerInterface> ChooseScannerInterface(const std::vector<InterfaceSetting>& settings,
                                                       std::optional<std::uint8_t> wanted) {
    if (wanted) {
        for (const InterfaceSetting& setting : settings) {
            if (setting.interfaceNumber != *wanted) continue;
            // A setting without both pipes is passed over, as a later alternate setting of the
            // same interface may have them.
            if (const auto pair = BulkPair(setting)) return pair;
        }
        return std::nullopt;
    }
    // The system's own drivers serve printers and storage; a scanner command sent there would
    // print or write garbage.
    std::optional<ScannerInterface> otherClass;
    for (const InterfaceSetting& setting : settings) {
        if (setting.interfaceClass == kClassPrinter || setting.interfaceClass == kClassMassStorage) continue;
        const auto pair = BulkPair(setting);
        if (!pair) continue;
        if (setting.interfaceClass == kClassVendorSpecific) return pair;
        if (!otherClass) otherClass = pair;
    }
    return otherClass;
}

}  // namespace tessport_usb
