/*
 * Turns samples of a page source into the raw lines a scanner sends. The constructor works out
 * from the settings which channels each line carries, the tone tables, the line length and the
 * position of every column. RenderLine then samples the image row, encodes the line's channels at
 * the chosen depth and packs them into bytes. The last sampled row is kept in the renderer, so a
 * renderer holds state between calls, and asking for the planes of a row one after the other
 * samples the source once.
 */
#include "scan_renderer.h"

#include <algorithm>

#include "wire.h"

namespace tessport_sim {

namespace {

// The weights add up to 256, so white stays 0xFFFF after the shift, and the largest sum fits 32
// bits.
std::uint16_t Luma(const Rgb16& c) {
    return static_cast<std::uint16_t>((77u * c.r + 150u * c.g + 29u * c.b) >> 8);
}

}  // namespace

// The constructor does not call this: it treats 0x00 and any code it has no case for as grey.
bool IsSupportedColourCode(std::uint8_t code) {
    switch (code) {
        case 0x00: case 0x01: case 0x02: case 0x10: case 0x20: case 0x30: case 0x13: case 0x23:
            return true;
        default:
            return false;
    }
}

bool IsSupportedDepth(std::uint8_t depth) {
    return depth == 1 || depth == 3 || depth == 4 || depth == 8 || depth == 12 || depth == 16;
}

ScanRenderer::ScanRenderer(const PageSource& source, const ScanSettings& settings)
    : source_(source), settings_(settings) {
    // lineChannels_ is indexed by plane, then by component within a pixel. Codes 0x01 and 0x02
    // make three lines per image row with one channel each; 0x13 and 0x23 make one line with three
    // channels per pixel.
    switch (settings.colourCode) {
        case 0x01: case 0x02:
            planes_ = 3;
            lineChannels_ = {{kRed, kRed, kRed}, {kGreen, kGreen, kGreen}, {kBlue, kBlue, kBlue}};
            break;
        case 0x13: channelsPerLine_ = 3; lineChannels_ = {{kRed, kGreen, kBlue}}; break;
        case 0x23: channelsPerLine_ = 3; lineChannels_ = {{kBlue, kGreen, kRed}}; break;
        case 0x10: lineChannels_ = {{kRed, kRed, kRed}}; break;
        case 0x20: lineChannels_ = {{kGreen, kGreen, kGreen}}; break;
        case 0x30: lineChannels_ = {{kBlue, kBlue, kBlue}}; break;
        default: lineChannels_ = {{kGrey, kGrey, kGrey}}; break;
    }
    // A single-channel scan uses the mono table when one was downloaded.
    bool singleChannel = channelsPerLine_ == 1 && planes_ == 1;
    const ToneSettings& tone = settings.tone;
    auto single = [&](ToneSettings::Table own) {
        return BuildToneLut(tone, singleChannel && tone.loaded[ToneSettings::kMono] ? ToneSettings::kMono : own);
    };
    luts_[kRed] = single(ToneSettings::kRed);
    luts_[kGreen] = single(ToneSettings::kGreen);
    luts_[kBlue] = single(ToneSettings::kBlue);
    // Without a mono table, grey goes through the green one.
    luts_[kGrey] = single(ToneSettings::kGreen);

    wireBits_ = WireBits(settings.depth);
    // Counted in 64 bits and rounded up to whole bytes: 5 pixels of 3 channels at 4 bits are 60
    // bits, so 8 bytes.
    std::uint64_t bits = static_cast<std::uint64_t>(settings.width) * channelsPerLine_ * wireBits_;
    bytesPerLine_ = static_cast<std::uint32_t>((bits + 7) / 8);
    // A threshold of 0 stands for the middle value, not for "everything passes".
    threshold_ = settings.threshold == 0 ? 0x80 : settings.threshold;

    columnInches_.resize(settings.width);
    for (std::uint32_t j = 0; j < settings.width; ++j) {
        std::uint32_t column = settings.mirror ? settings.width - 1 - j : j;
        // The 0.5 aims at the centre of the pixel. Mirroring reverses only the sampling order: at
        // width 4, output pixel 0 takes column 3.
        columnInches_[j] = (settings.left + column + 0.5) / settings.xDpi;
    }
    row_.resize(settings.width);
    samples_.resize(static_cast<std::size_t>(settings.width) * channelsPerLine_);
}

void ScanRenderer::SampleImageRow(std::uint32_t row) {
    if (row == sampledRow_) return;
    source_.SampleRow(RowInches(row), columnInches_.data(), columnInches_.size(), row_.data());
    sampledRow_ = row;
}

// Component `component` of every pixel's samples, as the depth carries it, into `samples` (one
// sample per channel and pixel): one loop per depth rather than a choice per sample.
template <typename Sample, typename Component>
void ScanRenderer::EncodeChannel(Sample* samples, std::uint32_t component, const ToneLut& lut,
                                 Component value) const {
    // Channels are interleaved: each call fills one component of every pixel and steps over the
    // others.
    Sample* sample = samples + component;
    const std::size_t stride = channelsPerLine_;
    auto encodeEach = [&](auto encode) {
        for (const Rgb16& pixel : row_) {
            *sample = static_cast<Sample>(encode(value(pixel)));
            sample += stride;
        }
    };
    switch (settings_.depth) {
        // Only depths 1 and 8 go through the tone table; it is indexed by the high byte, and the
        // threshold applies to the toned value.
        case 1: encodeEach([&](std::uint16_t v) { return lut[v >> 8] >= threshold_ ? 1 : 0; }); return;
        // Three bits sit in the upper part of a nibble: 0xFFFF becomes 7, then 14.
        case 3: encodeEach([](std::uint16_t v) { return (v >> 13) << 1; }); return;
        case 4: encodeEach([](std::uint16_t v) { return v >> 12; }); return;
        case 8: encodeEach([&](std::uint16_t v) { return lut[v >> 8]; }); return;
        // Twelve bits stay at the top of a 16-bit word, with the low four cleared.
        case 12: encodeEach([](std::uint16_t v) { return v & 0xFFF0; }); return;
        default: encodeEach([](std::uint16_t v) { return v; }); return;
    }
}

template <typename Sample>
void ScanRenderer::EncodeLine(std::uint32_t line, Sample* samples) const {
    // The remainder is the plane within the image row, matching the division in RenderLine.
    const std::array<Channel, 3>& channels = lineChannels_[line % planes_];
    for (std::uint32_t c = 0; c < channelsPerLine_; ++c) {
        switch (channels[c]) {
            case kRed: EncodeChannel(samples, c, luts_[kRed], [](const Rgb16& p) { return p.r; }); break;
            case kGreen: EncodeChannel(samples, c, luts_[kGreen], [](const Rgb16& p) { return p.g; }); break;
            case kBlue: EncodeChannel(samples, c, luts_[kBlue], [](const Rgb16& p) { return p.b; }); break;
            case kGrey: EncodeChannel(samples, c, luts_[kGrey], Luma); break;
        }
    }
}

void ScanRenderer::RenderLine(std::uint32_t line, std::uint8_t* out) {
    SampleImageRow(line / planes_);
    if (wireBits_ == 8) {
        EncodeLine(line, out);  // a byte per sample: the line is its samples
        return;
    }
    EncodeLine(line, samples_.data());
    Pack(out);
}

void ScanRenderer::Pack(std::uint8_t* out) const {
    const std::size_t count = samples_.size();
    // A plain pointer: stores through `out` could otherwise change the vector, as far as the
    // compiler knows, and every sample would be fetched through it again.
    const std::uint16_t* samples = samples_.data();
    if (wireBits_ == 16) {
        for (std::size_t i = 0; i < count; ++i) StoreLe16(out + 2 * i, samples[i]);
        return;
    }
    // The loops below may OR bits into a byte, so it must start at zero, which also clears the
    // padding at the end.
    std::fill(out, out + bytesPerLine_, 0);
    std::size_t start = 0;
    if (wireBits_ == 4 && channelsPerLine_ == 3) {
        // Two pixels in three bytes: byte k holds component k of the even pixel in its high
        // nibble and of the odd pixel in its low nibble.
        std::size_t pairs = settings_.width / 2;
        for (std::size_t p = 0; p < pairs; ++p) {
            for (std::size_t k = 0; k < 3; ++k) {
                // Reds 0xA and 0x3 of a pair make the first byte 0xA3.
                out[3 * p + k] = static_cast<std::uint8_t>((samples[6 * p + k] << 4) | samples[6 * p + 3 + k]);
            }
        }
        // At width 5, two pairs fill bytes 0 to 5, and samples 12 to 14 go on in bytes 6 and 7.
        start = 6 * pairs;  // a lone last pixel follows as a plain nibble stream
    }
    const std::uint32_t perByte = 8 / wireBits_;
    for (std::size_t i = start; i < count; ++i) {
        std::size_t bitIndex = i * wireBits_;
        // The first sample takes the highest bits. At one bit each, sample 10 goes to byte 1 with
        // shift 8 - 1 - 2 = 5.
        std::uint32_t shift = 8 - wireBits_ - static_cast<std::uint32_t>(i % perByte) * wireBits_;
        out[bitIndex / 8] = static_cast<std::uint8_t>(out[bitIndex / 8] | (samples[i] << shift));
    }
}

// Renders a whole page into one buffer, with the lines back to back and the planes of a row next
// to each other.
RawScan RenderScan(const PageSource& source, const ScanSettings& settings) {
    ScanRenderer renderer(source, settings);
    RawScan scan;
    scan.bytesPerLine = renderer.BytesPerLine();
    scan.lineCount = renderer.LineCount();
    scan.bytes.resize(static_cast<std::size_t>(scan.bytesPerLine) * scan.lineCount);
    for (std::uint32_t line = 0; line < scan.lineCount; ++line) {
        renderer.RenderLine(line, scan.bytes.data() + static_cast<std::size_t>(line) * scan.bytesPerLine);
    }
    return scan;
}

}  // namespace tessport_sim
