// The scanner's side of ESC conversations: replies, data blocks and the bytes the engine
// is expected to write.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "wire.h"

namespace tarnwick::test {

// A copy of a field of a packed record, so that a check does not bind a reference to a
// misaligned field.
template <typename T>
constexpr T Value(T v) {
    return v;
}

inline void PutLe16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline Bytes Acks(std::size_t n) { return Bytes(n, kAckByte); }

// ESC letter followed by its parameter bytes, as the engine writes a setting.
struct Command {
    char letter;
    Bytes parameters;
};

inline Bytes WireOf(const std::vector<Command>& commands) {
    Bytes out;
    for (const Command& c : commands) {
        out.push_back(0x1B);
        out.push_back(static_cast<std::uint8_t>(c.letter));
        out.insert(out.end(), c.parameters.begin(), c.parameters.end());
    }
    return out;
}

inline Command Word16(char letter, std::initializer_list<std::uint16_t> words) {
    Command c{letter, {}};
    for (std::uint16_t w : words) PutLe16(c.parameters, w);
    return c;
}

// The scanner's two ACKs for every setting command (command, then parameters).
inline Bytes SettingAcks(const std::vector<Command>& commands) { return Acks(2 * commands.size()); }

// The answer to ESC 'F': a ReplyHeader without data.
inline Bytes StatusHeader() { return {0x02, 0x00, 0x00, 0x00}; }

inline Bytes ModelReply(const std::string& name16) {
    Bytes data(8, 0x00);
    Bytes name(name16.begin(), name16.end());
    name.resize(16, 0x00);
    data.insert(data.end(), name.begin(), name.end());
    return ReplyBytes(0x00, data);
}

inline Bytes IdentityData(char letter, char digit, const std::vector<std::uint16_t>& resolutions,
                          std::uint16_t width, std::uint16_t height) {
    Bytes data{static_cast<std::uint8_t>(letter), static_cast<std::uint8_t>(digit)};
    for (std::uint16_t r : resolutions) {
        data.push_back('R');
        PutLe16(data, r);
    }
    data.push_back('A');
    PutLe16(data, width);
    PutLe16(data, height);
    return data;
}

struct ExtStatus {
    std::uint8_t header = 0;
    std::uint8_t main = 0;
    std::uint8_t adf = 0;
    std::uint16_t adfWidth = 0;
    std::uint16_t adfHeight = 0;
    std::uint8_t tpu = 0;
    std::uint16_t tpuWidth = 0;
    std::uint16_t tpuHeight = 0;
};

inline Bytes ExtStatusReply(const ExtStatus& s) {
    Bytes data{s.main, s.adf};
    PutLe16(data, s.adfWidth);
    PutLe16(data, s.adfHeight);
    data.push_back(s.tpu);
    PutLe16(data, s.tpuWidth);
    PutLe16(data, s.tpuHeight);
    return ReplyBytes(s.header, data);
}

// One data block: 4-byte header without block mode, 6-byte header (with a line count) in it.
inline Bytes Block(std::uint8_t status, std::uint16_t rawBytesPerLine, const Bytes& data) {
    Bytes out{0x02, status};
    PutLe16(out, rawBytesPerLine);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes LineBlock(std::uint8_t status, std::uint16_t rawBytesPerLine, std::uint16_t lines, const Bytes& data) {
    Bytes out{0x02, status};
    PutLe16(out, rawBytesPerLine);
    PutLe16(out, lines);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline constexpr std::uint8_t kFinal = 0x20;

// Bytes of `count` lines of `lineBytes` each, byte k of line i = seed + 7i + k.
inline Bytes Pattern(std::size_t lines, std::size_t lineBytes, std::uint8_t seed = 1) {
    Bytes out(lines * lineBytes);
    for (std::size_t i = 0; i < lines; ++i) {
        for (std::size_t k = 0; k < lineBytes; ++k) {
            out[i * lineBytes + k] = static_cast<std::uint8_t>(seed + 7 * i + k);
        }
    }
    return out;
}

inline Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
}

// What was written after the last occurrence of `marker`.
inline Bytes After(const Bytes& written, const Bytes& marker) {
    auto it = std::find_end(written.begin(), written.end(), marker.begin(), marker.end());
    if (it == written.end()) return {};
    return Bytes(it + static_cast<long>(marker.size()), written.end());
}

struct ScannerSetup {
    char letter = 'B';
    char digit = '8';
    std::vector<std::uint16_t> resolutions{100, 300, 600, 1200};
    std::uint16_t width = 10200;  // pixels at the top resolution
    std::uint16_t height = 14040;
    std::string model = "SCANNER GT-9700 ";
    ExtStatus ext{};
};

inline bool AsksExtStatus(const ScannerSetup& s) { return !(s.letter == 'B' && s.digit == '3'); }

// Everything the scanner answers while it is opened.
inline Bytes OpenReplies(const ScannerSetup& s) {
    Bytes out = Concat({Acks(1), ModelReply(s.model),
                        ReplyBytes(0x00, IdentityData(s.letter, s.digit, s.resolutions, s.width, s.height))});
    if (AsksExtStatus(s)) out = Concat({out, ExtStatusReply(s.ext)});
    return out;
}

inline Bytes OpenWire(bool withExtStatus) {
    Bytes out = Concat({Esc('@'), Esc('?'), Esc('I')});
    if (withExtStatus) out = Concat({out, Esc('f')});
    return out;
}

}  // namespace tarnwick::test
