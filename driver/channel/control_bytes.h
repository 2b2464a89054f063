// The control bytes of the scanner's command language.
#pragma once

#include <cstdint>

namespace tarnwick {

inline constexpr std::uint8_t kEsc = 0x1B;  // prefix of an ESC command
inline constexpr std::uint8_t kFs = 0x1C;   // prefix of an extended command
inline constexpr std::uint8_t kStx = 0x02;  // first byte of a reply with a ReplyHeader
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;  // what scanners answer to a command they refuse
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kEm = 0x19;   // feed one sheet
inline constexpr std::uint8_t kFf = 0x0C;   // eject the sheet

inline constexpr std::uint32_t kReplyHeaderSize = 4;

inline std::uint16_t LoadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
    StoreLe16(p, v);
    StoreLe16(p + 2, v >> 16);
}

}  // namespace tarnwick
