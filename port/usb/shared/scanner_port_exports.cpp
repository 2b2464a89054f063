// The exports of every USB port library over its ScannerPort: the DD functions the driver binds
// (port/library) reach it as tessport::ThePort(), and DDListDevices and DDAccessDenied are here.
#include <tessport/tessport.h>

#include <cstring>

#include "catch_all.h"
#include "scanner_port.h"

tessport::Port& tessport::ThePort() { return tessport_usb::TheScannerPort(); }

namespace {

using c_boundary::CatchAll;
using tessport_usb::TheScannerPort;

constexpr int32_t kNoList = -1;

// As many whole "selector\n" lines as fit into `buffer` with a terminating NUL; their count.
int32_t CopyLines(const std::vector<std::string>& selectors, char* buffer, uint32_t size) {
    std::string lines;
    int32_t listed = 0;
    for (const std::string& selector : selectors) {
        if (lines.size() + selector.size() + 1 >= size) break;
        lines += selector + '\n';
        ++listed;
    }
    std::memcpy(buffer, lines.c_str(), lines.size() + 1);
    return listed;
}

}  // namespace

extern "C" {

TESSPORT_API int32_t TESSPORT_CALL DDListDevices(char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return kNoList;
    buffer[0] = '\0';
    return CatchAll(kNoList, [=] {
        // An open port stays as it is; a port the driver never started reads its configuration.
        if (!TheScannerPort().Started()) TheScannerPort().Init();
        return CopyLines(TheScannerPort().PresentSelectors(), buffer, size);
    });
}

TESSPORT_API int32_t TESSPORT_CALL DDAccessDenied(void) {
    return CatchAll(0, [] { return TheScannerPort().AccessDenied() ? 1 : 0; });
}

}  // extern "C"
