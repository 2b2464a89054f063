// The ExtStatusReply (answer to ESC 'f') as RequestExtStatus leaves it: the ReplyHeader in
// the first four bytes, the reply's data behind it.
#pragma once

#include <cstdint>

#include "channel/control_bytes.h"

namespace tarnwick {

inline constexpr std::uint8_t kUnitInstalled = 0x80;  // ADF / TPU status
inline constexpr std::uint8_t kUnitActive = 0x40;     // the unit's error bits and size are valid
inline constexpr std::uint8_t kUnitErrorBit3 = 0x08;
inline constexpr std::uint8_t kUnitErrorBit2 = 0x04;
inline constexpr std::uint8_t kUnitErrorBit1 = 0x02;
inline constexpr std::uint8_t kFatalError = 0x80;     // header status and main status
inline constexpr std::uint8_t kAdfCapabilityA = 0x20; // main status
inline constexpr std::uint8_t kAdfCapabilityB = 0x10;

class ExtStatusView {
public:
    explicit ExtStatusView(const std::uint8_t* buffer) : b_(buffer) {}

    std::uint8_t HeaderStatus() const { return b_[1]; }
    std::uint8_t Main() const { return b_[kReplyHeaderSize]; }
    std::uint8_t Adf() const { return b_[kReplyHeaderSize + 1]; }
    std::uint16_t AdfWidth() const { return LoadLe16(b_ + kReplyHeaderSize + 2); }
    std::uint16_t AdfHeight() const { return LoadLe16(b_ + kReplyHeaderSize + 4); }
    std::uint8_t Tpu() const { return b_[kReplyHeaderSize + 6]; }
    std::uint16_t TpuWidth() const { return LoadLe16(b_ + kReplyHeaderSize + 7); }
    std::uint16_t TpuHeight() const { return LoadLe16(b_ + kReplyHeaderSize + 9); }

private:
    const std::uint8_t* b_;
};

}  // namespace tarnwick
