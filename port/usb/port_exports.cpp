// The port library's C interface over a USB scanner on libusb.
#include <tessport/tessport.h>

#include "port_calls.h"
#include "usb_port.h"

namespace {

using tessport_usb::Guarded;

// The registry form of DDInit; its arguments are not used.
constexpr int32_t kOpsysKind = 4;

tessport_usb::UsbPort& ThePort() {
    static tessport_usb::UsbPort port;  // its destructor stops libusb's threads before unload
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
        ThePort().Exit();
        return true;
    });
    return 0;
}

TESSPORT_API int32_t TESSPORT_CALL DDSave(void) { return 0; }

TESSPORT_API int32_t TESSPORT_CALL DDListDevices(char* buffer, uint32_t size) {
    try {
        // An open port stays as it is; a port the driver never started reads its configuration.
        if (buffer != nullptr && size != 0 && !ThePort().Started()) ThePort().Init();
        return tessport_usb::ListDevices(ThePort().PresentSelectors(), buffer, size);
    } catch (...) {
        if (buffer != nullptr && size != 0) buffer[0] = '\0';
        return -1;
    }
}

TESSPORT_API int32_t TESSPORT_CALL DDAccessDenied(void) { return ThePort().AccessDenied() ? 1 : 0; }

}  // extern "C"
