// Which device names select the USB port library, and what reaches it as TESSPORT_USB.
#include <gtest/gtest.h>

#include <string_view>

#include "usb_scanners.h"

namespace tarnwick::source {
namespace {

// Runs a table of device names through NamesUsbDevice and, for those it accepts, through
// UsbSelector, which gives the text after the colon, or nothing for a plain "usb".
struct UsbNameCase {
    std::string_view device;
    bool usb;
    std::string_view selector;
};

TEST(UsbScannerNames, OnlyUsbAndUsbWithASelectorNameTheUsbPort) {
    // A colon promises a selector, so "usb:" with nothing behind it is refused although "usb"
    // alone is accepted.
    const UsbNameCase cases[] = {
        {.device = "usb", .usb = true, .selector = ""},
        {.device = "usb:04b8:0110", .usb = true, .selector = "04b8:0110"},
        {.device = "usb:04b8:0110@1:5", .usb = true, .selector = "04b8:0110@1:5"},
        {.device = "usb:", .usb = false, .selector = ""},
        {.device = "usbx", .usb = false, .selector = ""},
        {.device = "esc-b8,adf", .usb = false, .selector = ""},
        {.device = "", .usb = false, .selector = ""},
    };
    for (const UsbNameCase& c : cases) {
        EXPECT_EQ(NamesUsbDevice(c.device), c.usb) << c.device;
        // Refused names never reach UsbSelector, so their selector column is not compared.
        if (c.usb) {
            EXPECT_EQ(UsbSelector(c.device), c.selector) << c.device;
        }
    }
}

}  // namespace
}  // namespace tarnwick::source
