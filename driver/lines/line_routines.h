// Stateless routines that turn one raw scanner line into one delivered line, and the
// percentage helpers of the settings steps. None allocates or fails.
//
// shift (the engines' padPixels), unless a routine says otherwise:
//   s > 0, no skip: the raw line holds count - s pixels; they are delivered, then s copies
//                   of the last delivered pixel (count pixels in all);
//   s > 0, skip 1:  the raw line holds count + s pixels; the first s are dropped;
//   s = 0:          count pixels, delivered unchanged in number.
// CopyLineGray8, CopyLineGray16 and CopyLineGray16To8 also take s < 0 as padding of -s pixels. The other
// routines have no use for a negative shift and treat it as 0. When the padding is not below
// count, the raw line holds no pixel to repeat: count zero pixels are delivered and nothing is
// read. A count below 1 writes nothing. CopyLineBilevel counts raw bytes and appends
// (s + 7) / 8 bytes for s > 0. UnpackLine12 reads whole three-byte pairs of samples;
// MapLineColorCube reads (pixels + 1) / 2 bytes of each plane.
#pragma once

#include <cstdint>

namespace tarnwick {

struct RawLine {
    std::int32_t count = 0;  // output pixels of the line (bi-level: raw bytes)
    const std::uint8_t* plane1 = nullptr;  // interleaved formats use this plane only
    const std::uint8_t* plane2 = nullptr;
    const std::uint8_t* plane3 = nullptr;
};

void CopyLineBilevel(const RawLine& line, std::uint8_t* out, std::int16_t shift, int invert);
void CopyLineGray8(const RawLine& line, std::uint8_t* out, std::int16_t shift, int skip);
void MapLineGray8(const RawLine& line, std::uint8_t* out, std::int16_t shift);
void MapLineColorCube(const RawLine& line, std::uint8_t* out, int planeOrder, std::int16_t shift);
void CopyLineRgb24(const RawLine& line, std::uint8_t* out, int swap, std::int16_t shift);
void UnpackLine12(const RawLine& line, std::uint8_t* out, std::int16_t shift);
void CopyLineRgb48(const RawLine& line, std::uint8_t* out, int swap, std::int16_t shift, int reduce);
void CopyLineGray16(const RawLine& line, std::uint8_t* out, std::int16_t shift, int skip);
// 16-bit little-endian grey samples delivered as their high bytes, one byte a pixel.
void CopyLineGray16To8(const RawLine& line, std::uint8_t* out, std::int16_t shift, int skip);
void CopyWords16(void* destination, const void* source, std::int32_t n);

// (a * b + 50) / 100 in unsigned 32-bit arithmetic (the product wraps).
std::uint32_t PercentOf(std::uint32_t a, std::uint32_t b);
// The same on the low 16 bits of a and b.
std::uint32_t PercentOf16(std::uint32_t a, std::uint32_t b);
// a * 100 / b, truncated (the product wraps); 0 when b is 0.
std::uint32_t PercentRatio(std::uint32_t a, std::uint32_t b);

}  // namespace tarnwick
