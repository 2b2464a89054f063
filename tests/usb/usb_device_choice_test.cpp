// Which device the port library takes, and what it tells the user when it takes none.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "usb_port_fixture.h"

namespace tarnwick::usb_test {
namespace {

using DeviceChoiceTest = UsbPortFixture;

TEST_F(DeviceChoiceTest, NoConfiguredDeviceIsNotReadyAndSaysSo) {
    // A scanner is present, so the refusal below can only come from the missing configuration.
    ASSERT_TRUE(bed_.PlugIn(Plug{}));
    unsetenv("TESSPORT_USB");
    struct stat info {};
    // A system-wide file could name a scanner and spoil the premise, so the test is skipped on
    // such a machine.
    if (stat("/etc/tessport/usb.conf", &info) == 0) GTEST_SKIP() << "this machine has an /etc/tessport/usb.conf";
    const std::string messages = CaptureStandardError([] {
        DDInit(0, "", "", 0, "");
        // DDIsReady and DDOpen return 0 for success, so any other value means not ready or not
        // opened. EXPECT is used since an ASSERT would leave only the lambda.
        EXPECT_NE(DDIsReady(), 0);
        EXPECT_NE(DDOpen(), 0);
    });
    EXPECT_NE(messages.find("no USB scanner configured"), std::string::npos) << messages;
}

TEST_F(DeviceChoiceTest, ConfiguredIdAbsentIsNotReady) {
    Plug other;
    // Only the product number differs, so a match on the vendor alone would fail this test.
    other.product = kProduct + 1;
    ASSERT_TRUE(bed_.PlugIn(other));
    DDInit(0, "", "", 0, "");
    EXPECT_NE(DDIsReady(), 0);
    EXPECT_NE(DDOpen(), 0);
}

TEST_F(DeviceChoiceTest, ConfigurationFileNamesTheModels) {
    unsetenv("TESSPORT_USB");
    mkdir((configHome_ + "/tessport").c_str(), 0755);
    // The first model is not plugged in, so the search must go on to the second. The temporary
    // stream closes at the end of the statement, which puts the text on disk before DDInit.
    std::ofstream(configHome_ + "/tessport/usb.conf") << "usb 0x1a2b 0x0001\nusb 0x1a2b 0x3c4d\n";
    ASSERT_TRUE(bed_.PlugIn(Plug{}));
    DDInit(0, "", "", 0, "");
    EXPECT_EQ(DDIsReady(), 0);
    ASSERT_EQ(DDOpen(), 0);
}

TEST_F(DeviceChoiceTest, BusAndAddressPickThePlace) {
    Plug plug;
    plug.bus = 2;
    plug.address = 9;
    ASSERT_TRUE(bed_.PlugIn(plug));
    // The right model at address 8 while the device sits at 9: the place must match as well as the
    // id.
    setenv("TESSPORT_USB", "1a2b:3c4d@2:8", 1);
    DDInit(0, "", "", 0, "");
    EXPECT_NE(DDIsReady(), 0);
    setenv("TESSPORT_USB", "1a2b:3c4d@2:9", 1);
    // DDInit runs again so that the changed variable takes effect.
    DDInit(0, "", "", 0, "");
    EXPECT_EQ(DDIsReady(), 0);
    EXPECT_EQ(DDOpen(), 0);
}

// A typing mistake in the variable is named, and the configured scanners are still used.
TEST_F(DeviceChoiceTest, MalformedSelectorIsReportedAndTheFileStillCounts) {
    ASSERT_TRUE(bed_.PlugIn(Plug{}));
    // A hyphen stands where the colon belongs. With no file written yet, nothing else names the
    // scanner and the port is not ready.
    setenv("TESSPORT_USB", "1a2b-3c4d", 1);
    const std::string messages = CaptureStandardError([] {
        DDInit(0, "", "", 0, "");
        EXPECT_NE(DDIsReady(), 0);
    });
    EXPECT_NE(messages.find("TESSPORT_USB: ignored: 1a2b-3c4d"), std::string::npos) << messages;
    mkdir((configHome_ + "/tessport").c_str(), 0755);
    std::ofstream(configHome_ + "/tessport/usb.conf") << "usb 0x1a2b 0x3c4d\n";
    // The variable is still malformed here, so readiness can only come from the file just written.
    DDInit(0, "", "", 0, "");
    EXPECT_EQ(DDIsReady(), 0);
    EXPECT_EQ(DDOpen(), 0);
}

// The test bed holds one device at a time.
TEST_F(DeviceChoiceTest, ListingNamesThePresentConfiguredScannerWithItsPlace) {
    Plug plug;
    plug.bus = 3;
    plug.address = 17;
    ASSERT_TRUE(bed_.PlugIn(plug));
    // The listing is asked for after DDExit, so it must work without an initialised port.
    DDExit();
    char listing[64];
    EXPECT_EQ(DDListDevices(listing, sizeof listing), 1);
    EXPECT_STREQ(listing, "1a2b:3c4d@3:17\n");
    // Only whole lines that fit, always terminated.
    char small[15];
    // The line takes 15 characters with its newline and a 16th byte for the terminator, so this
    // buffer is one byte short. The line is left out whole and not counted.
    EXPECT_EQ(DDListDevices(small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    // With size 0 there is no room even for the terminator, which is an error and not an empty
    // list.
    EXPECT_EQ(DDListDevices(listing, 0), -1);
}

TEST_F(DeviceChoiceTest, ListingOfAnAbsentModelIsEmpty) {
    Plug other;
    other.product = kProduct + 1;
    ASSERT_TRUE(bed_.PlugIn(other));
    DDExit();
    // Filled beforehand, so the empty string below proves that the call wrote the terminator
    // itself.
    char listing[64] = "untouched";
    EXPECT_EQ(DDListDevices(listing, sizeof listing), 0);
    EXPECT_STREQ(listing, "");
}

}  // namespace
}  // namespace tarnwick::usb_test
