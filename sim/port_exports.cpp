// The port library's C interface over the simulated scanner.
#include <tessport/tessport.h>

#include <cstring>
#include <vector>

#include "port_session.h"
#include "sim_control.h"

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

TESSPORT_API uint32_t TessportSimCallCount(TessportSimCall call) { return ThePortSession().CallCount(call); }

TESSPORT_API void TessportSimClearFaults(void) { ThePortSession().ClearFaults(); }

TESSPORT_API void TessportSimRecordReceived(int32_t on) { ThePortSession().RecordReceived(on != 0); }

TESSPORT_API uint32_t TessportSimReceived(uint8_t* buffer, uint32_t capacity) {
    const std::vector<std::uint8_t>& bytes = ThePortSession().Received();
    const auto total = static_cast<uint32_t>(bytes.size());
    if (buffer != nullptr && total != 0) std::memcpy(buffer, bytes.data(), total < capacity ? total : capacity);
    return total;
}

}  // extern "C"
