// The DD functions of every port library, over its Port. No exception leaves them: a failure
// inside is the function's failure value (the driver behind them is built without exceptions).
#include <tessport/tessport.h>

#include "catch_all.h"
#include "port.h"

namespace {

using c_boundary::CatchAll;
using tessport::ThePort;

// Any value other than 3 or 4 would make the driver use the ini-file form of DDInit; the
// registry form's arguments are not used.
constexpr int32_t kOpsysKind = 4;
constexpr int32_t kSuccess = 0;
constexpr int32_t kFailure = 1;

int32_t Result(bool ok) { return ok ? kSuccess : kFailure; }

}  // namespace

extern "C" {

TESSPORT_API int32_t TESSPORT_CALL DDGetOpsys(void) { return kOpsysKind; }

TESSPORT_API int32_t TESSPORT_CALL DDInit(uint32_t, const char*, const char*, uint32_t, const char*) {
    return CatchAll(kFailure, [] {
        ThePort().Init();
        return kSuccess;
    });
}

TESSPORT_API int32_t TESSPORT_CALL DDIsReady(void) {
    return CatchAll(kFailure, [] { return Result(ThePort().IsReady()); });
}

TESSPORT_API int32_t TESSPORT_CALL DDOpen(void) {
    return CatchAll(kFailure, [] { return Result(ThePort().Open()); });
}

TESSPORT_API int32_t TESSPORT_CALL DDClose(uint32_t) {
    return CatchAll(kFailure, [] {
        ThePort().Close();
        return kSuccess;
    });
}

TESSPORT_API int32_t TESSPORT_CALL DDRead(void* buffer, uint32_t count) {
    return CatchAll(kFailure, [=] { return Result(ThePort().Read(buffer, count)); });
}

TESSPORT_API int32_t TESSPORT_CALL DDWrite(const void* buffer, uint32_t count) {
    return CatchAll(kFailure, [=] { return Result(ThePort().Write(buffer, count)); });
}

TESSPORT_API int32_t TESSPORT_CALL DDExit(void) {
    return CatchAll(kFailure, [] {
        ThePort().Exit();
        return kSuccess;
    });
}

TESSPORT_API int32_t TESSPORT_CALL DDSave(void) { return kSuccess; }

}  // extern "C"
