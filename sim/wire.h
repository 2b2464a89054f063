// Bytes of the scanner's command language as the device sees them, and little-endian stores.
#pragma once

#include <cstdint>

#include "tarnwick/control_bytes.h"

namespace tessport_sim {

// The device names the control bytes without their namespace.
using namespace tarnwick::control_bytes;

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
