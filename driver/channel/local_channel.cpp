/*
 * Carries command and control bytes through the port library and turns its zero-for-success
 * results into 1 for success and 0 for failure. Every exchange goes through Read and Write here. A
 * command returns once its two bytes are written, while a sheet feed or eject also waits for the
 * scanner's ACK.
 */
#include "local_channel.h"

#include "control_bytes.h"
#include "port_library.h"

namespace tarnwick {

int LocalChannel::SendControl(std::uint8_t byte) {
    if (!Write(&byte, 1)) return 0;
    return byte == kCan ? WaitAck() : 1;  // the scanner answers a cancel with ACK
}

// Consumes one byte from the port; an answer other than ACK fails and is not passed on.
int LocalChannel::WaitAck() {
    std::uint8_t answer = 0;
    if (!Read(&answer, 1)) return 0;
    return answer == kAck ? 1 : 0;
}

int LocalChannel::EscCommand(std::uint8_t letter, const void*, std::uint32_t) { return WriteCommand(kEsc, letter); }

int LocalChannel::FsCommand(std::uint8_t letter, const void*, std::uint32_t) { return WriteCommand(kFs, letter); }

int LocalChannel::Read(void* buffer, std::uint32_t count) { return port_.Read(buffer, count) == 0 ? 1 : 0; }

int LocalChannel::Write(const void* buffer, std::uint32_t count) { return port_.Write(buffer, count) == 0 ? 1 : 0; }

int LocalChannel::FeedSheet() { return WriteByteThenAck(kEm); }

int LocalChannel::EjectSheet() { return WriteByteThenAck(kFf); }

int LocalChannel::WriteCommand(std::uint8_t prefix, std::uint8_t letter) {
    const std::uint8_t bytes[2] = {prefix, letter};
    return Write(bytes, 2);
}

int LocalChannel::WriteByteThenAck(std::uint8_t byte) {
    if (!Write(&byte, 1)) return 0;
    return WaitAck();
}

}  // namespace tarnwick
