/*
 * Runs the command exchanges with the scanner over the channel and keeps the paper path in order.
 * A command with parameters goes out as command, ACK, parameters, ACK; a reply comes back as a
 * four-byte header and then its data. Two flags follow the sheet: a feed sets paperFed_, the 'G'
 * command trades it for scanStarted_, and an eject or reset clears that again.
 */
#include "scan_engine.h"

#include <cstring>
#include <new>

#include "control_bytes.h"
#include "local_channel.h"
#include "shared_tables.h"

namespace tarnwick {

// A failed allocation leaves channel_ null, which IsUsable reports. The context's port must
// already be set.
ScanEngine::ScanEngine(DriverContext& context)
    : context_(context), channel_(new (std::nothrow) LocalChannel(*context.port)) {}

ScanEngine::~ScanEngine() = default;

int ScanEngine::SendCommand(std::uint8_t letter, const void* data, std::uint32_t length) {
    if (letter == 'G') MarkScanStarted();
    return channel_->EscCommand(letter, data, length);
}

void ScanEngine::MarkScanStarted() {
    paperFed_ = false;
    scanStarted_ = true;
}

int ScanEngine::SendEscData(std::uint8_t letter, std::uint8_t prefix, const void* data, std::uint32_t length) {
    std::uint8_t parameters[260];
    std::uint32_t total = 0;
    if (prefix != 0xFF) parameters[total++] = prefix;
    std::uint32_t count = length & 0xFFFF;
    // A prefix takes one of the 260 bytes, so 259 data bytes fit with it and 260 without.
    if (count > sizeof parameters - total) return 0;  // never past the parameter buffer
    std::memcpy(parameters + total, data, count);
    total += count;
    if (!SendCommand(letter, parameters, total)) return 0;
    if (!WaitAck()) return 0;
    if (!channel_->Write(parameters, total)) return 0;
    return WaitAck();
}

int ScanEngine::SendEscByte(std::uint8_t letter, std::uint32_t value) {
    const std::uint8_t byte = static_cast<std::uint8_t>(value);
    return SendEscData(letter, 0xFF, &byte, 1);
}

int ScanEngine::ResetScanner() {
    paperFed_ = false;
    scanStarted_ = false;
    if (!SendCommand('@', nullptr, 0)) return 0;
    return WaitAck() ? 1 : 0;
}

int ScanEngine::FeedPaper() {
    if (paperFed_) return 0;  // a fed sheet must be scanned first
    if (!channel_->FeedSheet()) return 0;
    paperFed_ = true;
    scanStarted_ = false;
    return 1;
}

int ScanEngine::EjectPaper() {
    if (!scanStarted_) return 0;  // only a sheet whose scan started can be ejected
    if (!channel_->EjectSheet()) return 0;
    scanStarted_ = false;
    return 1;
}

std::uint8_t ScanEngine::GammaCode(std::uint16_t gammaX100) {
    for (const GammaCodeRow& row : kGammaCodeTable) {
        if (row.gammaX100 == gammaX100) return row.code;
    }
    return 0x02;
}

std::uint16_t ScanEngine::HalftoneCount() const {
    const int digit = static_cast<std::int8_t>(Record().levelString[1]) - '0';
    // Counting stops at the first row above the digit, so the table must stay in ascending order
    // of minimumDigit: '4' gives 8 rows, '3' only 4.
    std::uint16_t count = 0;
    while (count < kHalftoneTable.size() && kHalftoneTable[count].minimumDigit <= digit) ++count;
    return count;
}

// With capacity 150 and dataOffset 4, 146 data bytes are accepted and 147 give TooLong. The buffer
// must hold at least the header, and dataOffset must not exceed capacity.
Reply ScanEngine::ReadReply(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t dataOffset) {
    Reply reply{ReplyStatus::ReadFailed, 0, 0};
    if (!channel_->Read(buffer, kReplyHeaderSize)) return reply;
    // Copied out first, because the data overwrites the header when dataOffset is 0.
    reply.status = buffer[1];
    reply.length = LoadLe16(buffer + 2);
    if (buffer[0] != kStx) {
        reply.result = ReplyStatus::NoStx;
    } else if (reply.length > capacity - dataOffset) {
        reply.result = ReplyStatus::TooLong;
    } else if (reply.length != 0 && !channel_->Read(buffer + dataOffset, reply.length)) {
        reply.result = ReplyStatus::ReadFailed;
    } else {
        reply.result = ReplyStatus::Ok;
    }
    return reply;
}

}  // namespace tarnwick
