/*
 * Works out the sizes of an uncompressed Windows bitmap and writes its headers. DibLayoutOf comes
 * first, and both header functions rely on its numbers, so the layout must belong to the same
 * format. The rows are left to the caller, who places them after layout.headerBytes.
 */
#include "bitmap.h"

#include <windows.h>

#include <cmath>
#include <cstring>

namespace tarnwick::twain {

bool HasBitmapForm(source::PixelKind kind) { return source::BitsPerSample(kind) <= 8; }

DibLayout DibLayoutOf(const source::ImageFormat& format) {
    DibLayout layout;
    const std::size_t bits = std::size_t{source::ChannelCount(format.kind)} * source::BitsPerSample(format.kind);
    // Rounds the bits up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, giving 8 words
    // or 32 bytes, two of them padding.
    layout.stride = (format.width * bits + 31) / 32 * 4;
    layout.paletteEntries = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    layout.headerBytes = sizeof(BITMAPINFOHEADER) + layout.paletteEntries * sizeof(RGBQUAD);
    layout.imageBytes = layout.stride * format.height;
    return layout;
}

void WriteDibHeader(const source::ImageFormat& format, const DibLayout& layout, std::byte* out) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = static_cast<LONG>(format.width);
    header.biHeight = static_cast<LONG>(format.height);  // positive: rows bottom-up
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(source::ChannelCount(format.kind) * source::BitsPerSample(format.kind));
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(layout.imageBytes);
    // An inch is 0.0254 metres, so 300 dpi becomes 11811 pixels per metre.
    const auto perMetre = static_cast<LONG>(std::lround(format.dpi / 0.0254));
    header.biXPelsPerMeter = perMetre;
    header.biYPelsPerMeter = perMetre;
    header.biClrUsed = layout.paletteEntries;
    std::memcpy(out, &header, sizeof header);
    // Black first: bi-level 0 is black, 1 white; grey levels rise from black.
    for (std::uint32_t i = 0; i < layout.paletteEntries; ++i) {
        // With two entries the levels are 0 and 255; with 256 the index is the level.
        const auto level = static_cast<BYTE>(layout.paletteEntries == 2 ? i * 255 : i);
        const RGBQUAD entry{level, level, level, 0};
        std::memcpy(out + sizeof header + i * sizeof entry, &entry, sizeof entry);
    }
}

std::array<std::byte, kBmpFileHeaderBytes> BmpFileHeader(const DibLayout& layout) {
    std::array<std::byte, kBmpFileHeaderBytes> bytes{};
    const auto put32 = [&bytes](std::size_t at, std::uint32_t value) {
        // Lowest byte first, as BMP files need, whatever the host's order.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::byte>(value >> (8 * i));
    };
    bytes[0] = std::byte{'B'};
    bytes[1] = std::byte{'M'};
    put32(2, static_cast<std::uint32_t>(kBmpFileHeaderBytes + layout.headerBytes + layout.imageBytes));
    // The offset of the first row from the start of the file; the reserved bytes 6 to 9 stay zero.
    put32(10, static_cast<std::uint32_t>(kBmpFileHeaderBytes + layout.headerBytes));
    return bytes;
}

}  // namespace tarnwick::twain
