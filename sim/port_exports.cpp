// The port library's C interface over the simulated scanner.
#include <tessport/tessport.h>

#include "port_session.h"

using tessport_sim::ThePortSession;

namespace {

// Any value other than 3 or 4 would make the driver use the ini-file form of DDInit.
constexpr int32_t kOpsysKind = 4;

}  // namespace

extern "C" {

TESSPORT_API int32_t TESSPORT_CALL DDGetOpsys(void) { return kOpsysKind; }

TESSPORT_API int32_t TESSPORT_CALL DDInit(uint32_t, const char*, const char*, uint32_t, const char*) {
    ThePortSession().Init();
    return 0;
}

TESSPORT_API int32_t TESSPORT_CALL DDIsReady(void) { return ThePortSession().IsReady(); }

TESSPORT_API int32_t TESSPORT_CALL DDOpen(void) { return ThePortSession().Open(); }

TESSPORT_API int32_t TESSPORT_CALL DDClose(uint32_t) {
    ThePortSession().Close();
    return 0;
}

TESSPORT_API int32_t TESSPORT_CALL DDRead(void* buffer, uint32_t count) { return ThePortSession().Read(buffer, count); }

TESSPORT_API int32_t TESSPORT_CALL DDWrite(const void* buffer, uint32_t count) {
    return ThePortSession().Write(buffer, count);
}

TESSPORT_API int32_t TESSPORT_CALL DDExit(void) {
    ThePortSession().Exit();
    return 0;
}

TESSPORT_API int32_t TESSPORT_CALL DDSave(void) { return 0; }

}  // extern "C"
