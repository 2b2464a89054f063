// Building blocks for scripted conversations with the driver.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "scripted_port/scripted_port.h"
#include "tarnwick/control_bytes.h"

namespace tarnwick::test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kAckByte = control_bytes::kAck;
inline constexpr std::uint8_t kNakByte = control_bytes::kNak;
inline constexpr std::uint8_t kCanByte = control_bytes::kCan;

// Esc('f') gives the two bytes 0x1B 0x66.
inline Bytes Esc(char letter) { return {0x1B, static_cast<std::uint8_t>(letter)}; }
inline Bytes Fs(char letter) { return {0x1C, static_cast<std::uint8_t>(letter)}; }

// A reply with its ReplyHeader: STX, status, 16-bit little-endian length, data.
inline Bytes ReplyBytes(std::uint8_t status, const Bytes& data) {
    // 300 bytes of data give the length bytes 0x2C 0x01. Only the low 16 bits of the size are
    // kept, so data must not exceed 65535 bytes.
    Bytes out{0x02, status, static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(data.size() >> 8)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Joins the parts in the order given; an empty part adds nothing.
inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline void Queue(const Bytes& bytes) { ScriptQueueReply(bytes.data(), static_cast<std::uint32_t>(bytes.size())); }

inline Bytes Written() {
    // The first call only asks for the size, the second fills the buffer. Nothing is cleared, so
    // the result holds all bytes written since ScriptReset.
    Bytes out(ScriptWritten(nullptr, 0));
    ScriptWritten(out.data(), static_cast<std::uint32_t>(out.size()));
    return out;
}

}  // namespace tarnwick::test
