// The byte pipe to the scanner over the port library: opening and closing the port, bytes in
// and out, and the exchanges of single control bytes. Every operation but Close returns
// non-zero on success and 0 on failure; none retries.
#pragma once

#include <cstdint>

namespace tarnwick {

class PortLibrary;

class Channel {
public:
    explicit Channel(PortLibrary& port) : port_(port) {}

    int Open();  // success at once when the port is already open
    void Close();
    int Read(void* buffer, std::uint32_t count);
    int Write(const void* buffer, std::uint32_t count);
    // Writes the byte; a CAN then waits for the scanner's ACK.
    int SendControl(std::uint8_t byte);
    int WaitAck();
    // The two bytes of a command: its prefix (ESC or FS) and its letter.
    int Command(std::uint8_t prefix, std::uint8_t letter);
    int FeedSheet();
    int EjectSheet();

private:
    int WriteByteThenAck(std::uint8_t byte);

    PortLibrary& port_;
};

}  // namespace tarnwick
