// The port library's C interface over a USB scanner bound to WinUSB. No exception leaves these
// functions: a failure inside becomes the function's failure value.
#include <tessport/tessport.h>

#include "port_calls.h"
#include "winusb_port.h"

namespace {

using tessport_usb::Guarded;

// The registry form of DDInit; its arguments are not used.
constexpr int32_t kOpsysKind = 4;

tessport_winusb::WinUsbPort& ThePort() {
    static tessport_winusb::WinUsbPort port(tessport_winusb::SystemWinUsbApi());
    return port;
}

}  // namespace

extern "C" {

TESSPORT_API int32_t TESSPORT_CALL DDGetOpsys(void) { return kOpsysKind; }

TESSPORT_API int32_t TESSPORT_CALL DDInit(uint32_t, const char*, const char*, uint32_t, const char*) {
    Guarded([] {
        ThePort().Init();
        return true;
    });
    return 0;
}

TESSPORT_API int32_t TESSPORT_CALL DDIsReady(void) {
    return Guarded([] { return ThePort().IsReady(); });
}

TESSPORT_API int32_t TESSPORT_CALL DDOpen(void) {
    return Guarded([] { return ThePort().Open(); });
}

TESSPORT_API int32_t TESSPORT_CALL DDClose(uint32_t) {
    Guarded([] {
        ThePort().Close();
        return true;
    });
    return 0;
}

TESSPORT_API int32_t TESSPORT_CALL DDRead(void* buffer, uint32_t count) {
    return Guarded([&] { return ThePort().Read(buffer, count); });
}

TESSPORT_API int32_t TESSPORT_CALL DDWrite(const void* buffer, uint32_t count) {
    return Guarded([&] { return ThePort().Write(buffer, count); });
}

TESSPORT_API int32_t TESSPORT_CALL DDExit(void) {
    Guarded([] {
        ThePort().Close();
        return true;
    });
    return 0;
}

TESSPORT_API int32_t TESSPORT_CALL DDSave(void) { return 0; }

// DDListDevices and DDAccessDenied: see include/tessport/tessport.h. On Windows a scanner's
// place is its hub and port, as Device Manager's "Location" shows them ("vvvv:pppp@HUB:PORT"),
// and a refusal is ERROR_ACCESS_DENIED, which WinUSB also gives while another program has the
// scanner open.
TESSPORT_API int32_t TESSPORT_CALL DDListDevices(char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return -1;
    try {
        // An open port stays as it is; a port the driver never started reads its configuration.
        if (!ThePort().Started()) ThePort().Init();
        return tessport_usb::ListDevices(ThePort().PresentSelectors(), buffer, size);
    } catch (...) {
        buffer[0] = '\0';
        return -1;
    }
}

TESSPORT_API int32_t TESSPORT_CALL DDAccessDenied(void) { return ThePort().AccessDenied() ? 1 : 0; }

// For tests: the port calls WinUSB and SetupAPI through `api` (a tessport_winusb::WinUsbApi),
// or through the system's functions again when it is null. An open port is closed first.
TESSPORT_API void TESSPORT_CALL TessportWinUsbUseApi(const void* api) {
    try {
        ThePort().UseApi(api != nullptr ? *static_cast<const tessport_winusb::WinUsbApi*>(api)
                                        : tessport_winusb::SystemWinUsbApi());
    } catch (...) {
    }
}

}  // extern "C"
