/*
 * Sends ESC and FS commands with their parameters, reads framed replies and guards the order of
 * feed, scan and eject. Both prefixes meet in SendPrefixed, which waits for the ACK between
 * command and parameters; the ACK after the parameters is left to its callers, and SendEscData
 * waits for it. A command without parameters returns straight after its two bytes, so ResetScanner
 * waits for the ACK itself.
 */
#include "command_exchange.h"

#include <cstring>

#include "channel/control_bytes.h"

namespace tarnwick {

namespace {
constexpr std::uint32_t kParameterBufferSize = 260;
constexpr std::uint8_t kNoPrefix = 0xFF;
}  // namespace

int CommandExchange::SendCommand(std::uint8_t letter, const void* parameters, std::uint32_t length) {
    return SendPrefixed(kEsc, letter, parameters, length);
}

int CommandExchange::SendFsCommand(std::uint8_t letter, const void* parameters, std::uint32_t length) {
    return SendPrefixed(kFs, letter, parameters, length);
}

int CommandExchange::SendPrefixed(std::uint8_t prefix, std::uint8_t letter, const void* parameters,
                                  std::uint32_t length) {
    // Set before sending, so after a 'G' that failed the sheet can still be ejected or another one
    // fed.
    if (letter == 'G') {
        paperFed_ = false;
        scanStarted_ = true;
    }
    if (!channel_.Command(prefix, letter)) return 0;
    // A null pointer, not a zero length, means no parameters: a non-null pointer with length 0
    // still waits for the ACK.
    if (parameters == nullptr) return 1;
    if (!channel_.WaitAck()) return 0;
    return channel_.Write(parameters, length);
}

int CommandExchange::SendEscData(std::uint8_t letter, std::uint8_t prefix, const void* data, std::uint32_t length) {
    std::uint8_t parameters[kParameterBufferSize];
    std::uint32_t total = 0;
    if (prefix != kNoPrefix) parameters[total++] = prefix;
    const std::uint32_t count = length & 0xFFFF;
    // total is already 1 when there is a prefix, which leaves room for 259 data bytes instead of
    // 260.
    if (count > sizeof parameters - total) return 0;  // never past the parameter buffer
    std::memcpy(parameters + total, data, count);
    total += count;
    if (!SendCommand(letter, parameters, total)) return 0;
    return WaitAck();
}

int CommandExchange::SendEscByte(std::uint8_t letter, std::uint32_t value) {
    const std::uint8_t byte = static_cast<std::uint8_t>(value);
    return SendEscData(letter, kNoPrefix, &byte, 1);
}

Reply CommandExchange::ReadReply(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t dataOffset) {
    Reply reply{ReplyStatus::ReadFailed, 0, 0};
    if (!Read(buffer, kReplyHeaderSize)) return reply;
    // Status and length stay in the result even when the reply is then rejected or its data cannot
    // be read.
    reply.status = buffer[1];
    reply.length = LoadLe16(buffer + 2);
    if (buffer[0] != kStx) {
        reply.result = ReplyStatus::NoStx;
    } else if (reply.length > capacity - dataOffset) {
        reply.result = ReplyStatus::TooLong;
    } else if (reply.length != 0 && !Read(buffer + dataOffset, reply.length)) {
        reply.result = ReplyStatus::ReadFailed;
    } else {
        reply.result = ReplyStatus::Ok;
    }
    return reply;
}

int CommandExchange::ResetScanner() {
    // Cleared before the send, so even a failed reset allows the next feed and refuses an eject.
    paperFed_ = false;
    scanStarted_ = false;
    if (!SendCommand('@')) return 0;
    return WaitAck();
}

int CommandExchange::FeedPaper() {
    if (paperFed_) return 0;  // a fed sheet must be scanned first
    if (!channel_.FeedSheet()) return 0;
    paperFed_ = true;
    scanStarted_ = false;
    return 1;
}

int CommandExchange::EjectPaper() {
    if (!scanStarted_) return 0;  // only a sheet whose scan started can be ejected
    if (!channel_.EjectSheet()) return 0;
    scanStarted_ = false;
    return 1;
}

}  // namespace tarnwick
