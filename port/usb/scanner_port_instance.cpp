// The one libusb port of libtessport.so, behind the exports of port/library and port/usb/shared.
#include "usb_port.h"

namespace tessport_usb {

ScannerPort& TheScannerPort() {
    static UsbPort port;  // its destructor stops libusb's threads before unload
    return port;
}

}  // namespace tessport_usb
