// A byte pipe to the scanner with the few command-level operations the engines use.
// Every operation returns non-zero on success and 0 on failure; none retries.
#pragma once

#include <cstdint>

namespace tarnwick {

class Channel {
public:
    virtual ~Channel() = default;
    virtual int TakeError() = 0;  // the pending error, cleared by the call
    virtual int SendControl(std::uint8_t byte) = 0;
    virtual int WaitAck() = 0;
    // Only the prefix and the letter are written; parameters follow with Write after the ACK.
    virtual int EscCommand(std::uint8_t letter, const void* data, std::uint32_t length) = 0;
    virtual int FsCommand(std::uint8_t letter, const void* data, std::uint32_t length) = 0;
    virtual int Read(void* buffer, std::uint32_t count) = 0;
    virtual int Write(const void* buffer, std::uint32_t count) = 0;
    virtual int FeedSheet() = 0;
    virtual int EjectSheet() = 0;
};

}  // namespace tarnwick
