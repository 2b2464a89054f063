// A USB port library's scanner: a Port that also lists the configured scanners present and tells
// a refusal, for the programs around the driver (DDListDevices, DDAccessDenied). Each system's
// port implements it over its own USB calls and defines TheScannerPort(); scanner_port_exports.cpp
// makes the USB port library's exports of it.
#pragma once

#include <string>
#include <vector>

#include "port.h"

namespace tessport_usb {

class ScannerPort : public tessport::Port {
public:
    // Init has run (the driver, or an earlier listing, started the port).
    virtual bool Started() const = 0;
    // The configured scanners that are present, each as a TESSPORT_USB value
    // ("vvvv:pppp@PLACE"), in the order the port prefers them.
    virtual std::vector<std::string> PresentSelectors() = 0;
    // The last attempt to open the configured scanner (IsReady, Open) found it present but was
    // refused for lack of permission.
    virtual bool AccessDenied() const = 0;

protected:
    ~ScannerPort() = default;
};

// The one port of this USB port library; each system's port library defines it.
ScannerPort& TheScannerPort();

}  // namespace tessport_usb
