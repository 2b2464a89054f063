// Bytes of the scanner's command language as the device sees them, and little-endian stores.
#pragma once

#include <cstdint>

namespace tessport_sim {

inline constexpr std::uint8_t kEsc = 0x1B;
inline constexpr std::uint8_t kFs = 0x1C;
inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kEm = 0x19;
inline constexpr std::uint8_t kFf = 0x0C;

inline void StoreLe16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLe32(std::uint8_t* p, std::uint32_t v) {
    StoreLe16(p, v);
    StoreLe16(p + 2, v >> 16);
}
inline std::uint16_t LoadLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(LoadLe16(p)) | (static_cast<std::uint32_t>(LoadLe16(p + 2)) << 16);
}

}  // namespace tessport_sim
