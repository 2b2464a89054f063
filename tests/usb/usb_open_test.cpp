// What the port meets when it opens a device: several interfaces and alternate settings, a
// device it cannot use, and output the previous program left unread.
#include <sys/stat.h>

#include <fstream>
#include <ostream>

#include "tarnwick/control_bytes.h"
#include "usb_port_fixture.h"

namespace tarnwick::usb_test {
namespace {

using control_bytes::kAck;
using control_bytes::kEsc;

class OpenFixture : public UsbPortFixture {
protected:
    void ConfigureFile(const std::string& text) {
        unsetenv("TESSPORT_USB");
        mkdir((configHome_ + "/tessport").c_str(), 0755);
        std::ofstream(configHome_ + "/tessport/usb.conf") << text;
    }

    // A reset answered by an ACK: the port speaks with the scanner, and only with it.
    ::testing::AssertionResult ResetAnswered() {
        const std::uint8_t reset[] = {kEsc, '@'};
        if (DDWrite(reset, 2) != 0) return ::testing::AssertionFailure() << "the reset was not sent";
        const std::vector<std::uint8_t> reply = ReadBytes(1);
        if (reply != std::vector<std::uint8_t>{kAck}) {
            return ::testing::AssertionFailure() << "the reset was answered by "
                                                 << (reply.empty() ? std::string("nothing") : std::to_string(reply[0]));
        }
        return ::testing::AssertionSuccess();
    }
};

constexpr std::uint8_t kClassPrinter = 0x07;
constexpr std::uint8_t kClassStorage = 0x08;
constexpr std::uint8_t kClassVendor = 0xFF;

TestInterface OtherFunction(std::uint8_t number, std::uint8_t interfaceClass, bool kernelDriver) {
    return {number, 0, interfaceClass, static_cast<std::uint8_t>(0x81 + number), static_cast<std::uint8_t>(0x01 + number),
            kernelDriver, false};
}

TestInterface ScannerSetting(std::uint8_t number, std::uint8_t alternate = 0) {
    return {number, alternate, kClassVendor, static_cast<std::uint8_t>(0x81 + number), static_cast<std::uint8_t>(0x01 + number),
            false, true};
}

struct InterfacesCase {
    const char* name;
    std::vector<TestInterface> interfaces;
    const char* usbConf;  // null: TESSPORT_USB names the scanner
    std::uint8_t claimed;
    std::uint8_t alternate;
};

void PrintTo(const InterfacesCase& c, std::ostream* os) { *os << c.name; }

class InterfacesTest : public OpenFixture, public ::testing::WithParamInterface<InterfacesCase> {};

TEST_P(InterfacesTest, ClaimsOnlyTheScannersInterface) {
    const InterfacesCase& c = GetParam();
    Plug plug;
    plug.interfaces = c.interfaces;
    ASSERT_TRUE(bed_.PlugIn(plug));
    if (c.usbConf != nullptr) ConfigureFile(c.usbConf);
    DDInit(0, "", "", 0, "");
    EXPECT_EQ(DDIsReady(), 0);
    ASSERT_EQ(DDOpen(), 0);
    EXPECT_TRUE(ResetAnswered());
    EXPECT_EQ(bed_.Scanner().ClaimedInterfaces(), std::set<std::uint8_t>{c.claimed});
    EXPECT_EQ(bed_.Scanner().AlternateSetting(c.claimed), c.alternate);
    // The printer kept its driver and got no scanner command.
    EXPECT_EQ(bed_.Scanner().DetachedDrivers(), 0u);
    EXPECT_EQ(bed_.Scanner().ForeignBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, InterfacesTest,
    ::testing::Values(
        InterfacesCase{"printer_first", {OtherFunction(0, kClassPrinter, true), ScannerSetting(1)}, nullptr, 1, 0},
        InterfacesCase{"mass_storage_first", {OtherFunction(0, kClassStorage, true), ScannerSetting(1)}, nullptr, 1, 0},
        InterfacesCase{"bulk_endpoints_in_alternate_setting_1",
                       {{0, 0, kClassVendor, 0, 0, false, true}, ScannerSetting(0, 1)}, nullptr, 0, 1},
        // Two vendor-specific functions: usb.conf says which one scans.
        InterfacesCase{"interface_named_in_usb_conf", {OtherFunction(0, kClassVendor, false), ScannerSetting(1)},
                       "usb 0x1a2b 0x3c4d interface 1\n", 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A device DDOpen cannot use is not ready either, and the user learns why.
struct UnusableCase {
    const char* name;
    std::vector<TestInterface> interfaces;
    bool configured;
    const char* message;
    std::uint8_t address;  // a place of its own: a message about a place is given once per process
};

void PrintTo(const UnusableCase& c, std::ostream* os) { *os << c.name; }

class UnusableDeviceTest : public OpenFixture, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableDeviceTest, IsNotReadyAndSaysWhy) {
    const UnusableCase& c = GetParam();
    Plug plug;
    plug.interfaces = c.interfaces;
    plug.configured = c.configured;
    plug.address = c.address;
    ASSERT_TRUE(bed_.PlugIn(plug));
    const std::string messages = CaptureStandardError([] {
        DDInit(0, "", "", 0, "");
        EXPECT_NE(DDIsReady(), 0);
        EXPECT_NE(DDOpen(), 0);
    });
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    EXPECT_EQ(bed_.Scanner().DetachedDrivers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, UnusableDeviceTest,
    ::testing::Values(UnusableCase{"printer_only", {OtherFunction(0, kClassPrinter, true)}, true,
                                   "has no interface with bulk IN and OUT endpoints", 10},
                      UnusableCase{"printer_and_storage", {OtherFunction(0, kClassPrinter, true), OtherFunction(1, kClassStorage, true)}, true,
                                   "has no interface with bulk IN and OUT endpoints", 11},
                      UnusableCase{"unconfigured", {ScannerSetting(0)}, false, "has no active configuration", 12}),
    [](const auto& info) { return std::string(info.param.name); });

// What an aborted page or a crash left in the scanner is not taken for the next answer.
struct UnreadCase {
    const char* name;
    std::uint32_t bytes;
    std::uint32_t packetSize;
};

void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }

class UnreadOutputTest : public OpenFixture, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadOutputTest, IsDrainedOnOpen) {
    Plug plug;
    plug.framing.packetSize = GetParam().packetSize;
    plug.unreadOutput.assign(GetParam().bytes, 0x55);
    ASSERT_TRUE(bed_.PlugIn(plug));
    DDInit(0, "", "", 0, "");
    ASSERT_EQ(DDOpen(), 0);
    EXPECT_TRUE(ResetAnswered());
    EXPECT_EQ(bed_.Scanner().PendingBytes(), 0u);
    // A halt left by the previous program is cleared on both pipes.
    EXPECT_GE(bed_.Scanner().ClearHaltRequests(0x81), 1u);
    EXPECT_GE(bed_.Scanner().ClearHaltRequests(0x02), 1u);
}

INSTANTIATE_TEST_SUITE_P(Leftovers, UnreadOutputTest,
                         ::testing::Values(UnreadCase{"one_byte", 1, 512}, UnreadCase{"one_short_packet", 511, 512},
                                           UnreadCase{"one_full_packet", 512, 512},
                                           UnreadCase{"full_packets_at_full_speed", 4096, 64},
                                           UnreadCase{"more_than_a_transfer", 200000, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

// The next program reads its own answers after this one stopped mid-reply.
TEST_F(OpenFixture, ReplyLeftUnreadByTheLastProgramIsNotTheNextAnswer) {
    ASSERT_TRUE(bed_.PlugIn(Plug{}));
    DDInit(0, "", "", 0, "");
    ASSERT_EQ(DDOpen(), 0);
    const std::uint8_t identity[] = {kEsc, 'I'};
    ASSERT_EQ(DDWrite(identity, 2), 0);
    DDExit();  // the program ends without reading the answer
    DDInit(0, "", "", 0, "");
    ASSERT_EQ(DDOpen(), 0);
    EXPECT_TRUE(ResetAnswered());
}

}  // namespace
}  // namespace tarnwick::usb_test
