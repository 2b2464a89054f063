#include "probe.h"

#include <cstdint>

#include "engine/command_exchange.h"

namespace tarnwick {

namespace {
constexpr std::uint8_t kFsCapableBit = 0x02;
// The identity data itself is not used; a reply longer than this counts as no answer.
constexpr std::uint32_t kIdentityReplySize = 150;
}  // namespace

bool RunProbe(PortLibrary& port) {
    CommandExchange exchange(port);
    if (!exchange.OpenPort() || !exchange.SendCommand('I')) return false;
    std::uint8_t reply[kIdentityReplySize];
    const Reply header = exchange.ReadReply(reply, sizeof reply, 0);
    if (!header.Ok()) return false;
    exchange.ClosePort();
    return (header.status & kFsCapableBit) != 0;
}

}  // namespace tarnwick
