/*
 * Recognises USB device names and lists the scanners present by loading the port library just long
 * enough to ask it.
 */
#include "usb_scanners.h"

#include <tessport/tessport.h>

#include <cstdint>

#include "system.h"

namespace tarnwick::source {

namespace {

constexpr std::string_view kUsbPrefix = "usb";

}  // namespace

bool NamesUsbDevice(std::string_view device) {
    // The size test demands at least one character after the colon, so "usb:" alone is refused.
    return device == kUsbPrefix || (device.size() > kUsbPrefix.size() + 1 && device.starts_with(kUsbPrefix) &&
                                    device[kUsbPrefix.size()] == ':');
}

std::string_view UsbSelector(std::string_view device) {
    // Skips the separator without checking it, so the name should have passed NamesUsbDevice
    // first.
    return device.size() > kUsbPrefix.size() ? device.substr(kUsbPrefix.size() + 1) : std::string_view();
}

std::string UsbPortLibraryPath() { return os::BuiltLibraryPath(TARNWICK_SOURCE_USB_PORT); }

std::string UsbDriverPath() { return os::BuiltLibraryPath(TARNWICK_SOURCE_USB_DRIVER); }

bool PresentUsbScanners(std::vector<std::string>& devices, std::string& error) {
    const std::string path = UsbPortLibraryPath();
    if (path.empty()) {
        error = "this build has no USB port library";
        return false;
    }
    void* port = os::OpenLibrary(path, false, error);
    if (port == nullptr) return false;
    const auto list = reinterpret_cast<DDListDevicesFunction>(os::LibrarySymbol(port, "DDListDevices"));
    const auto exit = reinterpret_cast<DDExitFunction>(os::LibrarySymbol(port, "DDExit"));
    char listing[4096];
    // A library that lacks DDListDevices counts as a failed listing.
    const std::int32_t count = list != nullptr ? list(listing, sizeof listing) : -1;
    // The exit function lies inside the library, so it must run before the library is closed; the
    // listing is in a local buffer and outlives both.
    if (exit != nullptr) exit();
    os::CloseLibrary(port);
    if (count < 0) {
        error = "the USB port library " + path + " could not list its scanners";
        return false;
    }
    std::string_view rest(listing);
    // Splits the listing at newlines and appends to what devices already holds. "a\nb" and
    // "a\nb\n" both give two entries.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        devices.push_back("usb:" + std::string(rest.substr(0, end)));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return true;
}

}  // namespace tarnwick::source
