// The port library's C interface over a USB scanner bound to WinUSB. No exception leaves these
// functions: a failure inside becomes the function's failure value.
#include <tessport/tessport.h>

#include <cstring>
#include <string>

#include "winusb_port.h"

namespace {

// The registry form of DDInit; its arguments are not used.
constexpr int32_t kOpsysKind = 4;
constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = 1;

tessport_winusb::WinUsbPort& ThePort() {
    static tessport_winusb::WinUsbPort port(tessport_winusb::SystemWinUsbApi());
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
        ThePort().Close();
        return true;
    });
    return 0;
}

TESSPORT_API int32_t TESSPORT_CALL DDSave(void) { return 0; }

// Not one of the functions the driver binds: for a program that lists scanners. Writes the
// configured scanners that are present into `buffer`, one TESSPORT_USB value per line
// ("vvvv:pppp@HUB:PORT\n"), as many whole lines as fit, and a terminating NUL. Returns how
// many lines it wrote, or -1.
TESSPORT_API int32_t TESSPORT_CALL DDListDevices(char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return -1;
    try {
        // An open port stays as it is; a port the driver never started reads its configuration.
        if (!ThePort().Started()) ThePort().Init();
        std::string lines;
        int32_t listed = 0;
        for (const std::string& selector : ThePort().PresentSelectors()) {
            if (lines.size() + selector.size() + 1 >= size) break;
            lines += selector + '\n';
            ++listed;
        }
        std::memcpy(buffer, lines.c_str(), lines.size() + 1);
        return listed;
    } catch (...) {
        buffer[0] = '\0';
        return -1;
    }
}

// Not one of the functions the driver binds: for a program that explains a scanner the driver
// found not ready. Returns 1 when the last attempt to open the configured scanner was refused
// (another program has it, or this user may not open it), else 0.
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
