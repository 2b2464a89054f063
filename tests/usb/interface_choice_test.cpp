// Which interface and alternate setting a USB port speaks on, from the configuration descriptor.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "interface_choice.h"

namespace tessport_usb {
namespace {

constexpr std::uint8_t kBulk = 0x02;
constexpr std::uint8_t kInterrupt = 0x03;
constexpr std::uint8_t kClassPerInterface = 0x00;

InterfaceSetting Bulk(std::uint8_t number, std::uint8_t alternate, std::uint8_t interfaceClass, std::uint8_t in,
                      std::uint8_t out, std::uint16_t packet = 512) {
    return {number, alternate, interfaceClass, {{in, kBulk, packet}, {out, kBulk, packet}}};
}

InterfaceSetting NoEndpoints(std::uint8_t number, std::uint8_t alternate, std::uint8_t interfaceClass) {
    return {number, alternate, interfaceClass, {}};
}

struct ChoiceCase {
    const char* name;
    std::vector<InterfaceSetting> settings;
    std::optional<std::uint8_t> wanted;
    bool found;
    std::uint8_t interfaceNumber;
    std::uint8_t alternate;
    std::uint8_t in;
    std::uint8_t out;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class InterfaceChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(InterfaceChoiceTest, ChoosesTheScannersSetting) {
    const ChoiceCase& c = GetParam();
    const auto chosen = ChooseScannerInterface(c.settings, c.wanted);
    ASSERT_EQ(chosen.has_value(), c.found);
    if (!c.found) return;
    EXPECT_EQ(chosen->interfaceNumber, c.interfaceNumber);
    EXPECT_EQ(chosen->alternateSetting, c.alternate);
    EXPECT_EQ(chosen->in, c.in);
    EXPECT_EQ(chosen->out, c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, InterfaceChoiceTest,
    ::testing::Values(
        ChoiceCase{"one_vendor_interface", {Bulk(0, 0, kClassVendorSpecific, 0x81, 0x02)}, {}, true, 0, 0, 0x81, 0x02},
        // An all-in-one device: its printer comes first and has the kernel's printer driver.
        ChoiceCase{"printer_first",
                   {Bulk(0, 0, kClassPrinter, 0x81, 0x01), Bulk(1, 0, kClassVendorSpecific, 0x82, 0x03)},
                   {}, true, 1, 0, 0x82, 0x03},
        ChoiceCase{"mass_storage_first",
                   {Bulk(0, 0, kClassMassStorage, 0x81, 0x01), Bulk(1, 0, kClassVendorSpecific, 0x82, 0x03)},
                   {}, true, 1, 0, 0x82, 0x03},
        ChoiceCase{"vendor_before_other_classes",
                   {Bulk(0, 0, kClassPerInterface, 0x81, 0x01), Bulk(1, 0, kClassVendorSpecific, 0x82, 0x03)},
                   {}, true, 1, 0, 0x82, 0x03},
        ChoiceCase{"other_class_when_no_vendor_interface",
                   {Bulk(0, 0, kClassPrinter, 0x81, 0x01), Bulk(1, 0, kClassPerInterface, 0x82, 0x03)},
                   {}, true, 1, 0, 0x82, 0x03},
        ChoiceCase{"printer_and_storage_only",
                   {Bulk(0, 0, kClassPrinter, 0x81, 0x01), Bulk(1, 0, kClassMassStorage, 0x82, 0x03)}, {}, false, 0, 0, 0, 0},
        // The bulk endpoints only in alternate setting 1, as some devices keep setting 0 idle.
        ChoiceCase{"bulk_pair_in_alternate_setting",
                   {NoEndpoints(0, 0, kClassVendorSpecific), Bulk(0, 1, kClassVendorSpecific, 0x81, 0x02)},
                   {}, true, 0, 1, 0x81, 0x02},
        ChoiceCase{"interrupt_endpoints_are_not_bulk",
                   {{0, 0, kClassVendorSpecific, {{0x81, kInterrupt, 64}, {0x02, kInterrupt, 64}}}}, {}, false, 0, 0, 0, 0},
        ChoiceCase{"only_an_in_endpoint", {{0, 0, kClassVendorSpecific, {{0x81, kBulk, 512}}}}, {}, false, 0, 0, 0, 0},
        ChoiceCase{"zero_packet_size", {Bulk(0, 0, kClassVendorSpecific, 0x81, 0x02, 0)}, {}, false, 0, 0, 0, 0},
        // usb.conf names the interface: taken whatever its class, and nothing else.
        ChoiceCase{"named_interface",
                   {Bulk(0, 0, kClassVendorSpecific, 0x81, 0x01), Bulk(1, 0, kClassVendorSpecific, 0x82, 0x03)},
                   1, true, 1, 0, 0x82, 0x03},
        ChoiceCase{"named_printer_class_interface",
                   {Bulk(0, 0, kClassPrinter, 0x81, 0x01), Bulk(1, 0, kClassVendorSpecific, 0x82, 0x03)},
                   0, true, 0, 0, 0x81, 0x01},
        ChoiceCase{"named_interface_absent", {Bulk(0, 0, kClassVendorSpecific, 0x81, 0x02)}, 3, false, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The raw descriptor as WinUSB and the kernel hand it out: a printer interface and a vendor
// interface with two alternate settings, an interrupt endpoint and a class descriptor between.
TEST(ConfigurationDescriptorTest, ListsEverySettingWithItsEndpoints) {
    const std::vector<std::uint8_t> bytes = {
        9, 2, 76, 0, 2, 1, 0, 0xC0, 50,                   // configuration
        9, 4, 0, 0, 2, kClassPrinter, 1, 2, 0,            // interface 0: printer
        7, 5, 0x01, kBulk, 0x00, 0x02, 0,                 // bulk OUT 512
        7, 5, 0x81, kBulk, 0x00, 0x02, 0,                 // bulk IN 512
        9, 4, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0,               // interface 1 setting 0: no endpoints
        5, 0x24, 1, 2, 3,                                 // a class-specific descriptor, skipped
        9, 4, 1, 1, 3, 0xFF, 0xFF, 0xFF, 0,               // interface 1 setting 1
        7, 5, 0x82, kBulk, 0x40, 0x00, 0,                 // bulk IN 64
        7, 5, 0x03, kBulk, 0x40, 0x00, 0,                 // bulk OUT 64
        7, 5, 0x84, kInterrupt, 0x08, 0x00, 10};          // interrupt IN 8
    ASSERT_EQ(bytes.size(), 76u);
    const std::vector<InterfaceSetting> settings = ParseConfigurationDescriptor(bytes);
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings[0].interfaceClass, kClassPrinter);
    EXPECT_EQ(settings[0].endpoints.size(), 2u);
    EXPECT_EQ(settings[1].endpoints.size(), 0u);
    EXPECT_EQ(settings[2].interfaceNumber, 1);
    EXPECT_EQ(settings[2].alternateSetting, 1);
    ASSERT_EQ(settings[2].endpoints.size(), 3u);
    EXPECT_EQ(settings[2].endpoints[0].maxPacketSize, 64);
    const auto chosen = ChooseScannerInterface(settings, std::nullopt);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->interfaceNumber, 1);
    EXPECT_EQ(chosen->alternateSetting, 1);
    EXPECT_EQ(chosen->inPacketSize, 64u);

    // Cut short in the middle of an endpoint: the lists stop at the last whole descriptor.
    const std::vector<InterfaceSetting> cut = ParseConfigurationDescriptor(std::span(bytes).first(65));
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[2].endpoints.size(), 1u);
    // A descriptor claiming length 0 would never end the walk.
    std::vector<std::uint8_t> zero = bytes;
    zero[9] = 0;
    EXPECT_TRUE(ParseConfigurationDescriptor(zero).empty());
}

}  // namespace
}  // namespace tessport_usb
