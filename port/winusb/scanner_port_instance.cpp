// The one WinUSB port of tessport.dll, behind the exports of port/library and port/usb/shared,
// and the export with which tests put a simulated scanner behind it.
#include "catch_all.h"
#include "winusb_port.h"

namespace {

tessport_winusb::WinUsbPort& TheWinUsbPort() {
    static tessport_winusb::WinUsbPort port(tessport_winusb::SystemWinUsbApi());
    return port;
}

}  // namespace

tessport_usb::ScannerPort& tessport_usb::TheScannerPort() { return TheWinUsbPort(); }

extern "C" TESSPORT_API void TESSPORT_CALL TessportWinUsbUseApi(const void* table) {
    c_boundary::CatchAll([=] {
        TheWinUsbPort().UseApi(table != nullptr ? *static_cast<const tessport_winusb::WinUsbApi*>(table)
                                                : tessport_winusb::SystemWinUsbApi());
    });
}
