// The port library's C interface over the simulated scanner. Every function that runs the
// simulator catches whatever it throws (running out of memory for prepared lines, say) and
// returns its failure value: the driver behind it is built without exceptions.
#include <tessport/tessport.h>

#include <cstring>
#include <vector>

#include "catch_all.h"
#include "port_session.h"
#include "sim_control.h"

using c_boundary::CatchAll;
using tessport_sim::ThePortSession;

namespace {

// Any value other than 3 or 4 would make the driver use the ini-file form of DDInit.
constexpr int32_t kOpsysKind = 4;
constexpr int32_t kFailed = 1;

}  // namespace

extern "C" {

TESSPORT_API int32_t TESSPORT_CALL DDGetOpsys(void) { return kOpsysKind; }

TESSPORT_API int32_t TESSPORT_CALL DDInit(uint32_t, const char*, const char*, uint32_t, const char*) {
    return CatchAll(kFailed, [] {
        ThePortSession().Init();
        return 0;
    });
}

TESSPORT_API int32_t TESSPORT_CALL DDIsReady(void) {
    return CatchAll(kFailed, [] { return ThePortSession().IsReady(); });
}

TESSPORT_API int32_t TESSPORT_CALL DDOpen(void) {
    return CatchAll(kFailed, [] { return ThePortSession().Open(); });
}

TESSPORT_API int32_t TESSPORT_CALL DDClose(uint32_t) {
    return CatchAll(kFailed, [] {
        ThePortSession().Close();
        return 0;
    });
}

TESSPORT_API int32_t TESSPORT_CALL DDRead(void* buffer, uint32_t count) {
    return CatchAll(kFailed, [=] { return ThePortSession().Read(buffer, count); });
}

TESSPORT_API int32_t TESSPORT_CALL DDWrite(const void* buffer, uint32_t count) {
    return CatchAll(kFailed, [=] { return ThePortSession().Write(buffer, count); });
}

TESSPORT_API int32_t TESSPORT_CALL DDExit(void) {
    return CatchAll(kFailed, [] {
        ThePortSession().Exit();
        return 0;
    });
}

TESSPORT_API int32_t TESSPORT_CALL DDSave(void) { return 0; }

TESSPORT_API uint32_t TessportSimCallCount(TessportSimCall call) {
    return CatchAll(0u, [=] { return ThePortSession().CallCount(call); });
}

TESSPORT_API void TessportSimClearFaults(void) {
    CatchAll([] { ThePortSession().ClearFaults(); });
}

TESSPORT_API void TessportSimRecordReceived(int32_t on) {
    CatchAll([=] { ThePortSession().RecordReceived(on != 0); });
}

TESSPORT_API uint32_t TessportSimReceived(uint8_t* buffer, uint32_t capacity) {
    return CatchAll(0u, [=] {
        const std::vector<std::uint8_t>& bytes = ThePortSession().Received();
        const auto total = static_cast<uint32_t>(bytes.size());
        if (buffer != nullptr && total != 0) std::memcpy(buffer, bytes.data(), total < capacity ? total : capacity);
        return total;
    });
}

}  // extern "C"
