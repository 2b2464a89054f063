// The Channel over the port library.
#pragma once

#include "channel.h"

namespace tarnwick {

class PortLibrary;

class LocalChannel final : public Channel {
public:
    explicit LocalChannel(PortLibrary& port) : port_(port) {}

    // Failures show only as the 0 returned by the operation that met them.
    int TakeError() override { return 0; }
    int SendControl(std::uint8_t byte) override;
    int WaitAck() override;
    // data and length are not sent: the caller waits for the ACK and then writes the parameter
    // bytes itself.
    int EscCommand(std::uint8_t letter, const void* data, std::uint32_t length) override;
    int FsCommand(std::uint8_t letter, const void* data, std::uint32_t length) override;
    int Read(void* buffer, std::uint32_t count) override;
    int Write(const void* buffer, std::uint32_t count) override;
    int FeedSheet() override;
    int EjectSheet() override;

private:
    int WriteCommand(std::uint8_t prefix, std::uint8_t letter);
    int WriteByteThenAck(std::uint8_t byte);

    // Held by reference, so the library object must outlive this channel.
    PortLibrary& port_;
};

}  // namespace tarnwick
