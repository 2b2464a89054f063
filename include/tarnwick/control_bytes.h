// The control bytes of the scanner's command language, for C++: the driver sends and reads them,
// a scanner (the simulator too) answers with them, and a tool that reads a conversation looks for
// them.
#ifndef TARNWICK_CONTROL_BYTES_H
#define TARNWICK_CONTROL_BYTES_H

#include <cstdint>

namespace tarnwick::control_bytes {

inline constexpr std::uint8_t kEsc = 0x1B;  // prefix of an ESC command
inline constexpr std::uint8_t kFs = 0x1C;   // prefix of an extended command
inline constexpr std::uint8_t kStx = 0x02;  // first byte of a reply with a header
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;  // what scanners answer to a command they refuse
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kEm = 0x19;   // feed one sheet
inline constexpr std::uint8_t kFf = 0x0C;   // eject the sheet

}  // namespace tarnwick::control_bytes

#endif
