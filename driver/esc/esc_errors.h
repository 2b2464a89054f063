// The ESC engine's error codes (what GetScanError reports).
#pragma once

#include <cstdint>

namespace tarnwick::esc_error {

inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kIdentifyOrShortLine = 1;  // identification failed; line size 0; buffer under a line
inline constexpr std::uint32_t kFetchLine = 4;            // no line could be fetched
inline constexpr std::uint32_t kStatusRequest = 7;        // port not opened, reply without STX, ESC 'f' failed
inline constexpr std::uint32_t kAllocation = 8;           // transfer buffer not allocated
inline constexpr std::uint32_t kTransfer = 9;             // data block not read, or ACK/CAN not sent
inline constexpr std::uint32_t kAdfBit3 = 13;
inline constexpr std::uint32_t kAdfBit2 = 14;
inline constexpr std::uint32_t kUnitBit1 = 15;            // ADF or TPU error bit 1
inline constexpr std::uint32_t kWindowCut = 16;           // window or line beyond the transfer limits
inline constexpr std::uint32_t kScanStart = 22;           // scan start failed; fatal error bit
inline constexpr std::uint32_t kWindowOrigin = 34;        // level 8: x or y beyond 16 bits
inline constexpr std::uint32_t kWindowSize = 35;          // level 8: width above 0x7FF0 or height beyond 16 bits

}  // namespace tarnwick::esc_error
