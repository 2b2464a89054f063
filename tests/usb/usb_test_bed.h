// A umockdev test bed holding at most one simulated scanner on USB: its sysfs device with the
// attributes and descriptors libusb reads, its node under /dev/bus/usb and the usbdevfs handler.
// The process must run with umockdev's preload library (umockdev-wrapper).
#pragma once

#include <umockdev.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "usbdevfs_scanner.h"

namespace tarnwick::usb_test {

inline constexpr std::uint16_t kVendor = 0x1a2b;
inline constexpr std::uint16_t kProduct = 0x3c4d;

struct Plug {
    std::string profile = "esc-b8";  // the simulator's profile text
    std::uint8_t bus = 1;
    std::uint8_t address = 2;
    std::uint16_t vendor = kVendor;
    std::uint16_t product = kProduct;
    Framing framing;
    Faults faults;
    std::vector<TestInterface> interfaces = std::vector<TestInterface>(1);
    bool configured = true;  // false: the device has no active configuration
    std::vector<std::uint8_t> unreadOutput;  // left in the scanner by the previous program
};

class UsbTestBed {
public:
    UsbTestBed();
    ~UsbTestBed();
    UsbTestBed(const UsbTestBed&) = delete;
    UsbTestBed& operator=(const UsbTestBed&) = delete;

    // A freshly switched-on scanner at plug.bus / plug.address; false when the bed refused it.
    bool PlugIn(const Plug& plug);
    // The device and its node are gone, as when the cable is pulled.
    void Unplug();
    UsbdevfsScanner& Scanner() { return *scanner_; }
    // The path of the device node inside the bed, as the preload library maps /dev.
    std::string NodeFile() const;

private:
    UMockdevTestbed* bed_ = nullptr;
    std::string sysPath_;
    std::string node_;
    std::unique_ptr<UsbdevfsScanner> scanner_;
};

// True when the preload library is in the process; the umockdev tests skip without it.
bool InMockEnvironment();

}  // namespace tarnwick::usb_test
