/*
 * Builds the bytes a delivered line should hold, straight from the chart samples. ScannerRendering
 * picks the rendering the samples must come from, and ExpectedLine then turns one row of them into
 * bytes. Bi-level rows are packed eight pixels at a time, while other pixel types go through
 * AppendPixel, which appends one pixel per call. The functions keep no state between calls, so
 * lines can be requested in any order. Samples rendered for one format do not suit another,
 * because the shifts below depend on the sample depth.
 */
#include "expected_lines.h"

namespace tarnwick::e2e {

namespace {

enum : std::uint32_t { kRed = 0, kGreen = 1, kBlue = 2 };

// The delivered grey palette of 235 levels: every eleventh level merges with the one below.
std::uint8_t FoldedGrey(std::uint16_t grey) {
    // The formula alone would give 230, 231 and 232 for the last three inputs. They are set by
    // hand so that white reaches 234, the top of the 235 levels, and 233 is not produced. Below
    // them 10 and 11 both give 10, and 252 gives 230.
    switch (grey) {
        case 253: return 231;
        case 254: return 232;
        case 255: return 234;
        default: return static_cast<std::uint8_t>(grey - grey / 11);
    }
}

// A 6 x 6 x 6 colour cube: eight 3-bit levels onto six.
std::uint8_t CubeLevel(std::uint16_t threeBits) {
    // The index must be 0 to 7, which callers ensure by shifting a four-bit sample right by one.
    // Levels 1 and 2 share a step, as do 5 and 6.
    constexpr std::uint8_t kLevels[8] = {0, 1, 1, 2, 3, 4, 4, 5};
    return kLevels[threeBits];
}

void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Layout 1 keeps the scanner's R,G,B; every other layout delivers B,G,R.
std::uint32_t ChannelAt(std::uint32_t position, std::uint32_t layout) {
    // Position must be 0 to 2, as the subtraction is unsigned and would wrap beyond that.
    return layout == 1 ? position : 2 - position;
}

void AppendBilevel(const ChartSamples& s, std::uint32_t y, std::uint32_t width, bool invert,
                   std::vector<std::uint8_t>& out) {
    // Whole groups of eight are read, so a width of 61 also reads columns 61 to 63. Those trailing
    // bits come from the samples and are not zero fill, which is why a caller renders a wider
    // window.
    for (std::uint32_t x0 = 0; x0 < width; x0 += 8) {
        std::uint8_t byte = 0;
        for (std::uint32_t bit = 0; bit < 8; ++bit) {
            if (s.At(x0 + bit, y) != 0) byte = static_cast<std::uint8_t>(byte | (0x80 >> bit));
        }
        // Inversion flips the whole byte, trailing bits past the width included.
        out.push_back(invert ? static_cast<std::uint8_t>(~byte) : byte);
    }
}

void AppendPixel(const ChartSamples& s, std::uint32_t x, std::uint32_t y, const Format& format, std::uint32_t layout,
                 std::vector<std::uint8_t>& out) {
    switch (format.pixelType) {
        case 2:
            out.push_back(format.reduceDepth ? FoldedGrey(s.At(x, y)) : static_cast<std::uint8_t>(s.At(x, y)));
            break;
        case 4: {
            // Line-sequence samples carry three bits at the top of their nibble; layout 1 puts
            // blue in the high digits of the cube index, the others red.
            const std::uint8_t high = CubeLevel(s.At(x, y, layout == 1 ? kBlue : kRed) >> 1);
            const std::uint8_t middle = CubeLevel(s.At(x, y, kGreen) >> 1);
            const std::uint8_t low = CubeLevel(s.At(x, y, layout == 1 ? kRed : kBlue) >> 1);
            // Each level is at most 5, so the index runs from 0 to 36 * 5 + 6 * 5 + 5 = 215.
            out.push_back(static_cast<std::uint8_t>(36 * high + 6 * middle + low));
            break;
        }
        case 5:
            for (std::uint32_t k = 0; k < 3; ++k) out.push_back(static_cast<std::uint8_t>(s.At(x, y, ChannelAt(k, layout))));
            break;
        case 6:
            // Twelve bits in two bytes, most significant first: blue, green, red nibbles.
            out.push_back(static_cast<std::uint8_t>(s.At(x, y, kBlue)));
            // Blue 0xA, green 0xB and red 0xC give the bytes 0x0A 0xBC. The layout plays no part
            // in this order.
            out.push_back(static_cast<std::uint8_t>((s.At(x, y, kGreen) << 4) | s.At(x, y, kRed)));
            break;
        case 7:
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint16_t sample = s.At(x, y, ChannelAt(k, layout));
                if (format.reduceDepth) {
                    // Reduction truncates and does not round: 0xABFF becomes 0xAB.
                    out.push_back(static_cast<std::uint8_t>(sample >> 8));
                } else {
                    PutLe16(out, sample);
                }
            }
            break;
        case 8:
            if (format.reduceDepth) {
                out.push_back(static_cast<std::uint8_t>(s.At(x, y) >> 8));
            } else {
                PutLe16(out, s.At(x, y));
            }
            break;
        default: break;
    }
}

}  // namespace

Rendering ScannerRendering(const Format& format) {
    Rendering rendering;
    switch (format.pixelType) {
        case 0: rendering.depth = 1; break;
        case 4: rendering.colourCode = 0x13; rendering.depth = 3; break;
        case 5: rendering.colourCode = 0x13; break;
        case 6: rendering.colourCode = 0x13; rendering.depth = 4; break;
        case 7: rendering.colourCode = 0x13; rendering.depth = 12; break;
        case 8: rendering.depth = 12; break;
        default: break;
    }
    return rendering;
}

std::size_t PixelBytes(const Format& format, std::uint32_t width) {
    switch (format.pixelType) {
        // Rounds up to whole bytes, so 61 pixels take 8.
        case 0: return (width + 7) / 8;
        case 5: return 3u * width;
        case 6: return 2u * width;
        case 7: return (format.reduceDepth ? 3u : 6u) * width;
        case 8: return (format.reduceDepth ? 1u : 2u) * width;
        default: return width;
    }
}

std::vector<std::uint8_t> ExpectedLine(const ChartSamples& samples, std::uint32_t y, const Format& format,
                                       std::uint32_t layout, std::uint32_t width, bool invert) {
    std::vector<std::uint8_t> line;
    if (format.pixelType == 0) {
        AppendBilevel(samples, y, width, invert, line);
    } else {
        for (std::uint32_t x = 0; x < width; ++x) AppendPixel(samples, x, y, format, layout, line);
    }
    return line;
}

}  // namespace tarnwick::e2e
