#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ostrel {

// Raw byte exchange with the scanner; each call reports whether the device accepted it.
class RawDevice {
public:
    virtual ~RawDevice() = default;
    virtual bool Write(const std::uint8_t* bytes, std::size_t count) = 0;
    virtual bool Read(std::uint8_t* buffer, std::size_t count) = 0;
};

// The status buffer holds the 4-byte reply header and at most 76 data bytes.
inline constexpr std::size_t kStatusBufferSize = 80;
inline constexpr std::size_t kReplyHeaderSize = 4;
inline constexpr std::size_t kMaxStatusDataLength = kStatusBufferSize - kReplyHeaderSize;

// Sends ESC 'f' and returns the string resource naming the installed option unit, or nothing
// when an exchange fails, the reply lacks STX or announces more data than the buffer holds
// (such a reply is not read at all).
std::optional<int> QueryOptionStringId(RawDevice& device);

// The option named by extended status data: ADF (data byte 1, bit 7) before the transparency
// unit (data byte 6, bit 7), else none. Bytes the reply did not carry count as clear.
int OptionStringId(const std::uint8_t* data, std::size_t length);

}  // namespace ostrel
