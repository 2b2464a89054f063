/*
 * Asks the scanner for its status over a raw byte channel and turns the reply into the string
 * resource for its option unit. The order is fixed: write the request, read the four-byte header,
 * then read as many data bytes as the header announces.
 */
#include "option_query.h"

#include <array>

#include "../resource_ids.h"
#include "tarnwick/control_bytes.h"

namespace ostrel {

namespace {

using tarnwick::control_bytes::kEsc;
using tarnwick::control_bytes::kStx;

constexpr std::uint8_t kInstalledBit = 0x80;
constexpr std::size_t kAdfStatusOffset = 1;
constexpr std::size_t kTpuStatusOffset = 6;

bool BitSet(const std::uint8_t* data, std::size_t length, std::size_t offset) {
    return offset < length && (data[offset] & kInstalledBit) != 0;
}

}  // namespace

int OptionStringId(const std::uint8_t* data, std::size_t length) {
    if (BitSet(data, length, kAdfStatusOffset)) {
        return IDS_OPTION_ADF;
    }
    if (BitSet(data, length, kTpuStatusOffset)) {
        return IDS_OPTION_TPU;
    }
    return IDS_OPTION_NONE;
}

std::optional<int> QueryOptionStringId(RawDevice& device) {
    const std::uint8_t request[] = {kEsc, 'f'};
    if (!device.Write(request, sizeof request)) {
        return std::nullopt;
    }
    std::array<std::uint8_t, kStatusBufferSize> status{};
    if (!device.Read(status.data(), kReplyHeaderSize) || status[0] != kStx) {
        return std::nullopt;
    }
    // The length is little-endian: header bytes 0x21 and 0x00 give 33 data bytes.
    const std::size_t length = status[2] | (static_cast<std::size_t>(status[3]) << 8);
    if (length > kMaxStatusDataLength) {
        return std::nullopt;
    }
    std::uint8_t* data = status.data() + kReplyHeaderSize;
    // A zero length skips this read; the decoder then finds neither status byte and reports no
    // option.
    if (length > 0 && !device.Read(data, length)) {
        return std::nullopt;
    }
    return OptionStringId(data, length);
}

}  // namespace ostrel
