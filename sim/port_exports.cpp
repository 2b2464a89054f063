// The simulated scanner behind the DD functions of port/library, and the test controls of
// sim_control.h. Each control catches whatever the simulator throws (running out of memory for
// prepared lines, say), as the DD functions do.
#include <tessport/tessport.h>

#include <cstring>
#include <vector>

#include "catch_all.h"
#include "port_session.h"
#include "sim_control.h"

using c_boundary::CatchAll;
using tessport_sim::ThePortSession;

tessport::Port& tessport::ThePort() { return ThePortSession(); }

extern "C" {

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
