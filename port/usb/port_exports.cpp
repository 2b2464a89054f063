// The port library's C interface over a USB scanner. No exception leaves these functions: a
// failure inside becomes the function's failure value.
#include <tessport/tessport.h>

#include "usb_port.h"

namespace {

// The registry form of DDInit; its arguments are not used.
constexpr int32_t kOpsysKind = 4;
constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = 1;

tessport_usb::UsbPort& ThePort() {
    static tessport_usb::UsbPort port;  // its destructor stops libusb's threads before unload
    return port;
}

template <typename F>
int32_t Guarded(F call) {
    try {
        return call() ? kSuccess : kFailure;
    } catch (...) {
        return kFailure;
    }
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

}  // extern "C"
