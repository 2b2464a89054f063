// Which scanner the Windows port drives: TESSPORT_USB, else tessport.conf in the folder of the
// module the port is built into (tessport.dll), in usb.conf's format.
#pragma once

#include <string>

#include "usb_config.h"

namespace tessport_winusb {

// The folder of the module holding this code, with a trailing backslash; empty when unknown.
std::wstring ModuleFolder();
tessport_usb::UsbConfig LoadWindowsConfig();

}  // namespace tessport_winusb
