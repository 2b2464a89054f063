/*
 * Turns the port's results into 1 for success and 0 for failure, and builds the scanner's short
 * control exchanges on Read and Write.
 */
#include "channel.h"

#include "control_bytes.h"
#include "port_library.h"

namespace tarnwick {

int Channel::Open() { return port_.Open() ? 1 : 0; }

void Channel::Close() { port_.Close(); }

// The port reports success as 0, so the result is flipped: 0 gives 1, -1 gives 0.
int Channel::Read(void* buffer, std::uint32_t count) { return port_.Read(buffer, count) == 0 ? 1 : 0; }

int Channel::Write(const void* buffer, std::uint32_t count) { return port_.Write(buffer, count) == 0 ? 1 : 0; }

int Channel::SendControl(std::uint8_t byte) {
    if (!Write(&byte, 1)) return 0;
    return byte == kCan ? WaitAck() : 1;  // the scanner answers a cancel with ACK
}

// Returns 0 both for a failed read and for an answer other than ACK.
int Channel::WaitAck() {
    std::uint8_t answer = 0;
    if (!Read(&answer, 1)) return 0;
    return answer == kAck ? 1 : 0;
}

int Channel::Command(std::uint8_t prefix, std::uint8_t letter) {
    const std::uint8_t bytes[2] = {prefix, letter};
    return Write(bytes, 2);
}

int Channel::FeedSheet() { return WriteByteThenAck(kEm); }

int Channel::EjectSheet() { return WriteByteThenAck(kFf); }

int Channel::WriteByteThenAck(std::uint8_t byte) {
    if (!Write(&byte, 1)) return 0;
    return WaitAck();
}

}  // namespace tarnwick
