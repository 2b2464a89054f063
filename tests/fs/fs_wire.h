// The FS scanner's side of a conversation (identity, status, start reply, data blocks) and
// the parameter block the engine is expected to send.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "wire.h"

namespace tarnwick::test {

// Assembles the little-endian byte images of the scanner's replies, and of the commands a test
// compares with what the engine sent. The fixed-size builders start from a zero-filled buffer and
// write fields at fixed offsets, so bytes without a field stay zero. Block and ToneCurve append to
// a growing buffer instead. Every 32-bit field goes through PutLe32, which keeps the byte order
// independent of the host.
struct AreaSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The 80-byte ExtendedIdentity.
struct IdentityFields {
    std::string level = "B8";
    std::uint32_t basicResolution = 400;
    std::uint16_t lowValue = 50;    // offset 8
    std::uint16_t halfValue = 801;  // offset 12
    AreaSize main{4800, 6800};
    AreaSize adf{4400, 7000};
    AreaSize tpu{1600, 2000};
    std::uint8_t adfCapabilities = 0;
    std::string model = "SCANNER GT-1000";
};

// Stores the lowest byte first, so 400 (0x190) becomes 90 01 00 00. The buffer must already reach
// offset + 4, because nothing here grows it.
inline void PutLe32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline Bytes IdentityBytes(const IdentityFields& identity) {
    Bytes bytes(80);
    // The level must hold two characters, since both are read without a length check.
    bytes[0] = static_cast<std::uint8_t>(identity.level[0]);
    bytes[1] = static_cast<std::uint8_t>(identity.level[1]);
    PutLe32(bytes, 4, identity.basicResolution);
    bytes[8] = static_cast<std::uint8_t>(identity.lowValue);
    bytes[9] = static_cast<std::uint8_t>(identity.lowValue >> 8);
    bytes[12] = static_cast<std::uint8_t>(identity.halfValue);
    bytes[13] = static_cast<std::uint8_t>(identity.halfValue >> 8);
    PutLe32(bytes, 20, identity.main.width);
    PutLe32(bytes, 24, identity.main.height);
    PutLe32(bytes, 28, identity.adf.width);
    PutLe32(bytes, 32, identity.adf.height);
    PutLe32(bytes, 36, identity.tpu.width);
    PutLe32(bytes, 40, identity.tpu.height);
    bytes[44] = identity.adfCapabilities;
    // The name fills bytes 46 to 61 without a terminator. Longer names are cut at 16 characters
    // and shorter ones keep zeros behind them; the 15-character default leaves byte 61 zero.
    std::memcpy(&bytes[46], identity.model.data(), std::min<std::size_t>(identity.model.size(), 16));
    return bytes;
}

// The 16-byte ExtendedStatus with the bytes the engine reads.
inline Bytes StatusBytes(std::uint8_t main, std::uint8_t adf = 0, std::uint8_t tpu = 0, Bytes rest = {}) {
    Bytes bytes(16);
    bytes[0] = main;
    bytes[1] = adf;
    bytes[2] = tpu;
    // The extra bytes start at offset 5, leaving 3 and 4 zero, so at most 11 fit into the 16-byte
    // reply.
    for (std::size_t i = 0; i < rest.size(); ++i) bytes[5 + i] = rest[i];
    return bytes;
}

inline Bytes StartReply(std::uint8_t status, std::uint32_t fullBlockBytes, std::uint32_t fullBlocks,
                        std::uint32_t lastBlockBytes) {
    Bytes bytes(14);
    bytes[0] = 0x02;
    bytes[1] = status;
    PutLe32(bytes, 2, fullBlockBytes);
    PutLe32(bytes, 6, fullBlocks);
    PutLe32(bytes, 10, lastBlockBytes);
    return bytes;
}

// A data block as the scanner sends it: the data, then its status byte.
inline Bytes Block(const Bytes& data, std::uint8_t status = 0x00) {
    Bytes bytes = data;
    bytes.push_back(status);
    return bytes;
}

// The 64-byte ScanParamBlock, field by field.
struct ParamBlock {
    std::uint32_t dpi = 0;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t colourCode = 0;
    std::uint8_t depth = 0;
    std::uint8_t option = 0;
    std::uint8_t commandG = 0;
    std::uint8_t linesPerBlock = 0;
    std::uint8_t gamma = 0;
    std::uint8_t brightness = 0;
    std::uint8_t correction = 0;
    std::uint8_t halftone = 0;
    std::uint8_t threshold = 0;
    std::uint8_t halftoneMode = 0;
    std::uint8_t sharpness = 0;
    std::uint8_t mirror = 0;
    std::uint8_t film = 0;

    Bytes Encode() const {
        Bytes bytes(64);
        PutLe32(bytes, 0, dpi);
        // One resolution serves both leading words, so the block cannot express two different
        // values.
        PutLe32(bytes, 4, dpi);
        PutLe32(bytes, 8, left);
        PutLe32(bytes, 12, top);
        PutLe32(bytes, 16, width);
        PutLe32(bytes, 20, height);
        // The order of this list is the wire order: its 14 entries land on bytes 24 to 37, and 38
        // to 63 stay zero. Moving an entry changes the encoding.
        const std::uint8_t tail[] = {colourCode, depth,      option,    commandG,     linesPerBlock,
                                     gamma,      brightness, correction, halftone,    threshold,
                                     halftoneMode, sharpness, mirror,   film};
        std::memcpy(&bytes[24], tail, sizeof tail);
        return bytes;
    }
};

// ESC 'z' with its selector and table, as the scanner receives it.
inline Bytes ToneCurve(char selector, const std::uint8_t* table) {
    Bytes bytes = Concat({Esc('z'), Bytes{static_cast<std::uint8_t>(selector)}});
    // The table is a bare pointer, so the caller must supply 256 readable bytes.
    bytes.insert(bytes.end(), table, table + 256);
    return bytes;
}

}  // namespace tarnwick::test
