/*
 * Builds the bytes that precede the pixel rows of a TIFF. TiffHeader fixes the file offsets first,
 * then a little-endian Writer appends the parts in exactly that order, so nothing is patched
 * afterwards. Moving or resizing a part means changing the offsets with it.
 */
#include "tiff_header.h"

namespace tarnwick::twain {

namespace {

enum : std::uint16_t { kShort = 3, kLong = 4, kRational = 5 };

class Writer {
public:
    void Put16(std::uint16_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void Put32(std::uint32_t value) {
        Put16(static_cast<std::uint16_t>(value));
        Put16(static_cast<std::uint16_t>(value >> 16));
    }
    // Appends one 12-byte directory entry. `value` is either the value itself or, when that needs
    // more than four bytes, its offset from the start of the file.
    void Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        Put16(tag);
        Put16(type);
        Put32(count);
        // A single SHORT sits in the first two bytes of the value field.
        if (type == kShort && count == 1) {
            Put16(static_cast<std::uint16_t>(value));
            Put16(0);
        } else {
            Put32(value);
        }
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace

std::vector<std::uint8_t> TiffHeader(const source::ImageFormat& format) {
    // Must equal the number of Entry calls below, because every later offset depends on it: the
    // extra values start at 8 + 2 + 144 + 4 = 158, the resolutions at 164 and the rows at 180.
    constexpr std::uint16_t kEntries = 12;
    constexpr std::uint32_t kDirectory = 8;
    constexpr std::uint32_t kExtra = kDirectory + 2 + kEntries * 12 + 4;  // bits per sample, then the resolutions
    constexpr std::uint32_t kResolution = kExtra + 6;
    constexpr std::uint32_t kRows = kResolution + 16;
    const std::uint16_t samples = static_cast<std::uint16_t>(source::ChannelCount(format.kind));
    const std::uint16_t bits = static_cast<std::uint16_t>(source::BitsPerSample(format.kind));
    const auto rowBytes = static_cast<std::uint32_t>(source::RowBytes(format));

    Writer w;
    w.Put16(0x4949);  // "II"
    w.Put16(42);
    w.Put32(kDirectory);
    w.Put16(kEntries);
    // TIFF wants the entries in ascending tag order.
    w.Entry(256, kLong, 1, format.width);
    w.Entry(257, kLong, 1, format.height);
    // Three SHORTs take six bytes and do not fit the value field, so colour points to offset 158
    // instead.
    w.Entry(258, kShort, samples, samples == 1 ? bits : kExtra);
    w.Entry(259, kShort, 1, 1);                     // no compression
    w.Entry(262, kShort, 1, samples == 1 ? 1 : 2);  // black is zero, or RGB
    w.Entry(273, kLong, 1, kRows);
    w.Entry(277, kShort, 1, samples);
    // One strip holds the full height, so a single offset and a single byte count describe all
    // rows.
    w.Entry(278, kLong, 1, format.height);
    w.Entry(279, kLong, 1, rowBytes * format.height);
    w.Entry(282, kRational, 1, kResolution);
    w.Entry(283, kRational, 1, kResolution + 8);
    w.Entry(296, kShort, 1, 2);  // inches
    w.Put32(0);                  // no further directory
    // Written three times for grey as well, which keeps the resolutions at their fixed offset.
    for (int i = 0; i < 3; ++i) w.Put16(bits);
    for (int i = 0; i < 2; ++i) {
        w.Put32(format.dpi);
        w.Put32(1);
    }
    return w.bytes;
}

}  // namespace tarnwick::twain
