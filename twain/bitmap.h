// Windows device-independent bitmaps: the packed DIB of a native transfer (header, palette,
// rows bottom-up padded to four bytes) and the file header that makes it a BMP file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image_format.h"

namespace tarnwick::twain {

struct DibLayout {
    std::size_t stride = 0;  // bytes of a row, padded to four
    std::uint32_t paletteEntries = 0;
    std::size_t headerBytes = 0;  // BITMAPINFOHEADER and palette
    std::size_t imageBytes = 0;   // stride * height
};

// Bitmaps hold 1, 8 and 24 bits per pixel; 16-bit samples have no bitmap.
bool HasBitmapForm(source::PixelKind kind);
DibLayout DibLayoutOf(const source::ImageFormat& format);

// Writes the header and the palette (2 entries black and white, or a 256-level grey ramp).
void WriteDibHeader(const source::ImageFormat& format, const DibLayout& layout, std::byte* out);

inline constexpr std::size_t kBmpFileHeaderBytes = 14;
std::array<std::byte, kBmpFileHeaderBytes> BmpFileHeader(const DibLayout& layout);

}  // namespace tarnwick::twain
