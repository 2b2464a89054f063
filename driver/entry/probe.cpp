#include "probe.h"

#include <new>

#include "../channel/port_library.h"

namespace tarnwick {

namespace {
constexpr std::uint8_t kFsCapableBit = 0x02;
}

int ProbeEngine::Open() {
    if (!Port().Open()) return 0;
    portOpened_ = true;
    return 1;
}

void ProbeEngine::Close() {
    if (!portOpened_) return;
    portOpened_ = false;
    Port().Close();
}

int ProbeEngine::Identify() {
    if (!SendCommand('I', nullptr, 0)) return 0;
    // The identity data itself is not used; an overlong reply counts as no answer.
    const Reply reply = ReadReply(replyBuffer_, kReplyBufferSize, 0);
    if (!reply.Ok()) return 0;
    status_ = reply.status;
    return 1;
}

bool RunProbe(DriverContext& context) {
    std::unique_ptr<ProbeEngine> probe(new (std::nothrow) ProbeEngine(context));
    if (!probe || !probe->IsUsable() || !probe->Open()) return false;
    if (!probe->Identify()) return false;
    const bool fsCapable = (probe->Status() & kFsCapableBit) != 0;
    probe->Close();
    return fsCapable;
}

}  // namespace tarnwick
