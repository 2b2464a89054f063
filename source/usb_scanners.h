// The USB port library of this build: which device names select it, and the scanners it finds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::source {

// "usb" (the scanner the USB configuration names) or "usb:SELECTOR" (a TESSPORT_USB value such
// as "04b8:0110" or "04b8:0110@1:5").
bool NamesUsbDevice(std::string_view device);
// The selector of "usb:SELECTOR"; empty for "usb".
std::string_view UsbSelector(std::string_view device);

// The path of the USB port library built with this program; empty where there is none.
std::string UsbPortLibraryPath();
// The driver that loads that port library: where the driver takes its port library from its own
// folder (Windows), the copy beside it; empty where any driver will do.
std::string UsbDriverPath();

// The configured USB scanners that are present, each as "usb:SELECTOR". False with a message
// when the USB port library cannot be asked.
bool PresentUsbScanners(std::vector<std::string>& devices, std::string& error);

}  // namespace tarnwick::source
