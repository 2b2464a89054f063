// The command exchange both engines and the identity probe use: commands with their
// parameter bytes between ACKs, replies with a ReplyHeader, control bytes, and the paper path
// (feed, eject, reset) with the flags that keep it in order.
#pragma once

#include <cstdint>

#include "channel/channel.h"

namespace tarnwick {

class PortLibrary;

// How reading a reply went (ReadReply).
enum class ReplyStatus {
    Ok,
    ReadFailed,  // a port read failed
    NoStx,       // the header did not begin with STX
    TooLong,     // the header announced more data than fits; nothing more was read
};

struct Reply {
    ReplyStatus result;
    std::uint8_t status;   // the header's status byte (valid once the header was read)
    std::uint16_t length;  // the announced data length (likewise)
    bool Ok() const { return result == ReplyStatus::Ok; }
};

class CommandExchange {
public:
    explicit CommandExchange(PortLibrary& port) : channel_(port) {}

    int OpenPort() { return channel_.Open(); }
    void ClosePort() { channel_.Close(); }

    // ESC letter; with parameters, then the scanner's ACK and the length parameter bytes.
    // 'G' marks the scan as started, whether or not it could be sent.
    int SendCommand(std::uint8_t letter, const void* parameters = nullptr, std::uint32_t length = 0);
    // The same with the FS prefix.
    int SendFsCommand(std::uint8_t letter, const void* parameters = nullptr, std::uint32_t length = 0);
    // ESC letter; ACK; the parameter bytes (prefix left out when 0xFF); ACK.
    int SendEscData(std::uint8_t letter, std::uint8_t prefix, const void* data, std::uint32_t length);
    int SendEscByte(std::uint8_t letter, std::uint32_t value);
    int SendControl(std::uint8_t byte) { return channel_.SendControl(byte); }
    int WaitAck() { return channel_.WaitAck(); }
    int Read(void* buffer, std::uint32_t count) { return channel_.Read(buffer, count); }
    int Write(const void* buffer, std::uint32_t count) { return channel_.Write(buffer, count); }

    // Reads a ReplyHeader into buffer[0..3], then the announced data: over the header when
    // dataOffset is 0, behind it when 4. Data that would not fit in capacity is never read.
    Reply ReadReply(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t dataOffset);

    // Behind PMReset, PMFeed and PMEject.
    int ResetScanner();
    int FeedPaper();
    int EjectPaper();
    bool PaperFed() const { return paperFed_; }
    bool ScanStarted() const { return scanStarted_; }

private:
    int SendPrefixed(std::uint8_t prefix, std::uint8_t letter, const void* parameters, std::uint32_t length);

    Channel channel_;
    bool paperFed_ = false;     // a sheet was fed and its scan has not started
    bool scanStarted_ = false;  // a scan started and its sheet was not ejected
};

}  // namespace tarnwick
