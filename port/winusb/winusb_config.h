// Where the Windows port's configuration is: tessport.conf in the folder of the module the
// port is built into (tessport.dll), in usb.conf's format. TESSPORT_USB still comes first.
#pragma once

#include <string>
#include <vector>

namespace tessport_winusb {

// The folder of the module holding this code, with a trailing backslash; empty when unknown.
std::string ModuleFolder();
// The configuration files to look for, for tessport_usb::LoadConfig.
std::vector<std::string> ConfigFiles();

}  // namespace tessport_winusb
