// Device names as tarnscan's -d and the SANE configuration give them, parsed once.
#include <gtest/gtest.h>

#include "driver_library.h"

namespace tarnwick::source {
namespace {

TEST(DeviceAddress, TellsProfilesPathsAndUsbApart) {
    using Kind = DeviceAddress::Kind;
    struct Case {
        const char* device;
        Kind kind;
        const char* target;
    };
    const Case table[] = {
        {"", Kind::Default, ""},
        {"esc-b8", Kind::Simulator, "esc-b8"},
        // A profile's options may name files: what comes before the first comma decides.
        {"esc-b8,image=/tmp/page.png", Kind::Simulator, "esc-b8,image=/tmp/page.png"},
        {"fs-b8,adf,sheets=2", Kind::Simulator, "fs-b8,adf,sheets=2"},
        // An unknown name goes to the simulator, which refuses it with its own message.
        {"esc-b8x", Kind::Simulator, "esc-b8x"},
        {"/opt/tarnwick/libtessport.so", Kind::PortLibrary, "/opt/tarnwick/libtessport.so"},
        {"/opt/scanners,old/libtessport.so", Kind::PortLibrary, "/opt/scanners,old/libtessport.so"},
        {"libtessport_usb.so", Kind::PortLibrary, "libtessport_usb.so"},
        {"ports\\tessport.dll", Kind::PortLibrary, "ports\\tessport.dll"},
        {"usb", Kind::Usb, ""},
        {"usb:04b8:0110@1:5", Kind::Usb, "04b8:0110@1:5"},
    };
    for (const Case& c : table) {
        const DeviceAddress address = ParseDeviceAddress(c.device);
        EXPECT_EQ(address.kind, c.kind) << c.device;
        EXPECT_EQ(address.target, c.target) << c.device;
    }
}

}  // namespace
}  // namespace tarnwick::source
