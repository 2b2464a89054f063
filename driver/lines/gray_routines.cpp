// Bi-level and grey lines: copies with padding or skip, 16-bit samples narrowed to 8, grey
// folding, 12-bit unpacking.
#include <cstring>

#include "line_routines.h"
#include "line_span.h"
#include "line_tables.h"
#include "pixel_permute.h"

namespace tarnwick {

void CopyWords16(void* destination, const void* source, std::int32_t n) {
    if (n > 0) {
        std::memcpy(destination, source, static_cast<std::size_t>(n) * 2);
    }
}

void CopyLineBilevel(const RawLine& line, std::uint8_t* out, std::int16_t shift, int invert) {
    // With no byte there is no last byte to repeat: the line stays empty.
    if (line.count < 1) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(line.count);
    const std::uint8_t* __restrict raw = line.plane1;
    std::uint8_t* __restrict dst = out;
    if (invert != 0) {
        for (std::size_t i = 0; i < count; ++i) {
            dst[i] = static_cast<std::uint8_t>(~raw[i]);
        }
    } else {
        std::memcpy(dst, raw, count);
    }
    if (shift > 0) {
        // The shift counts pixels; whole bytes are appended.
        std::memset(dst + count, dst[count - 1], (static_cast<std::size_t>(shift) + 7) / 8);
    }
}

void CopyLineGray8(const RawLine& line, std::uint8_t* out, std::int16_t shift, int skip) {
    DeliverLine(MirrorSpan(line.count, shift, skip), out, 1, [&](std::uint8_t* dst, std::size_t first, std::size_t n) {
        std::memcpy(dst, line.plane1 + first, n);
    });
}

void CopyLineGray16(const RawLine& line, std::uint8_t* out, std::int16_t shift, int skip) {
    DeliverLine(MirrorSpan(line.count, shift, skip), out, 2, [&](std::uint8_t* dst, std::size_t first, std::size_t n) {
        CopyWords16(dst, line.plane1 + 2 * first, static_cast<std::int32_t>(n));
    });
}

void CopyLineGray16To8(const RawLine& line, std::uint8_t* out, std::int16_t shift, int skip) {
    DeliverLine(MirrorSpan(line.count, shift, skip), out, 1, [&](std::uint8_t* dst, std::size_t first, std::size_t n) {
        PermutePixels(PixelPermutation::HighBytes16, dst, line.plane1 + 2 * first, n);
    });
}

void MapLineGray8(const RawLine& line, std::uint8_t* out, std::int16_t shift) {
    DeliverLine(PaddedSpan(line.count, shift), out, 1, [&](std::uint8_t* dst, std::size_t, std::size_t n) {
        const std::uint8_t* raw = line.plane1;
        for (std::size_t i = 0; i < n; ++i) {
            dst[i] = GrayFoldTable[raw[i]];
        }
    });
}

// Two 12-bit samples in three bytes b0 b1 b2: the first from the high nibbles, the second
// from the low nibbles, b2's nibble most significant. Each sample leaves as two bytes, high
// byte first. An odd sample count uses only the first sample of the last triple.
void UnpackLine12(const RawLine& line, std::uint8_t* out, std::int16_t shift) {
    DeliverLine(PaddedSpan(line.count, shift), out, 2, [&](std::uint8_t* dst, std::size_t, std::size_t n) {
        const std::uint8_t* __restrict raw = line.plane1;
        std::uint8_t* __restrict o = dst;
        const std::size_t pairs = n / 2;
        for (std::size_t i = 0; i < pairs; ++i) {
            const std::uint8_t b0 = raw[3 * i];
            const std::uint8_t b1 = raw[3 * i + 1];
            const std::uint8_t b2 = raw[3 * i + 2];
            o[4 * i] = static_cast<std::uint8_t>(b2 >> 4);
            o[4 * i + 1] = static_cast<std::uint8_t>((b1 & 0xF0) | (b0 >> 4));
            o[4 * i + 2] = static_cast<std::uint8_t>(b2 & 0x0F);
            o[4 * i + 3] = static_cast<std::uint8_t>(((b1 << 4) & 0xF0) | (b0 & 0x0F));
        }
        if (n % 2 != 0) {
            const std::uint8_t* last = raw + 3 * pairs;
            o[4 * pairs] = static_cast<std::uint8_t>(last[2] >> 4);
            o[4 * pairs + 1] = static_cast<std::uint8_t>((last[1] & 0xF0) | (last[0] >> 4));
        }
    });
}

}  // namespace tarnwick
