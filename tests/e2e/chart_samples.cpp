/*
 * Renders a window with the simulator's own code and unpacks the raw bytes into one 16-bit value
 * per channel. RenderChart parses the profile, makes its page source, renders, then hands each raw
 * line to UnpackLine, which picks the layout by bits per sample. Values are stored row by row with
 * the channels of a pixel adjacent, the order At and Mirrored index by.
 */
#include "chart_samples.h"

#include <memory>

#include "profile.h"

namespace tarnwick::e2e {

namespace {

// Sample i of a plain stream of `bits`-bit values, most significant first.
std::uint16_t StreamSample(const std::uint8_t* line, std::size_t i, std::uint32_t bits) {
    const std::size_t bit = i * bits;
    // Counts from the high end of the byte: with 4 bits, sample 1 starts at bit 4 and shifts by 0,
    // taking the low nibble. The width must divide 8, as only one byte is read per sample.
    const std::uint32_t shift = 8 - bits - static_cast<std::uint32_t>(bit % 8);
    return static_cast<std::uint16_t>((line[bit / 8] >> shift) & ((1u << bits) - 1));
}

// One raw line into samples, pixel by pixel, channel by channel.
void UnpackLine(const std::uint8_t* line, std::uint32_t width, std::uint32_t channels, std::uint32_t bits,
                std::uint16_t* out) {
    const std::size_t count = static_cast<std::size_t>(width) * channels;
    std::size_t i = 0;
    if (bits == 4 && channels == 3) {
        // Two colour pixels in three bytes: byte k has component k of the even pixel high and
        // of the odd pixel low; a lone last pixel follows as a plain nibble stream.
        for (std::size_t pair = 0; pair < width / 2; ++pair) {
            for (std::size_t k = 0; k < 3; ++k) {
                const std::uint8_t byte = line[3 * pair + k];
                out[6 * pair + k] = byte >> 4;
                out[6 * pair + 3 + k] = byte & 0x0F;
            }
        }
        // The loop below carries on after the pairs. At width 3 it starts at sample 6, which is
        // bit 24, the first byte after the pair's three.
        i = 6 * (width / 2);
    }
    for (; i < count; ++i) {
        if (bits == 16) {
            // The low byte comes first on the wire: 0x34, 0x12 gives 0x1234.
            out[i] = static_cast<std::uint16_t>(line[2 * i] | (line[2 * i + 1] << 8));
        } else if (bits == 8) {
            out[i] = line[i];
        } else {
            out[i] = StreamSample(line, i, bits);
        }
    }
}

}  // namespace

ChartSamples ChartSamples::Mirrored() const {
    ChartSamples mirrored = *this;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                // Reads from this object and writes to the copy, so no value is overwritten before
                // it is used. Only columns swap: at width 4, column 0 takes column 3, with
                // channels in the same order.
                mirrored.values[(static_cast<std::size_t>(y) * width + x) * channels + c] = At(width - 1 - x, y, c);
            }
        }
    }
    return mirrored;
}

ChartSamples RenderChart(const std::string& profileText, const Window& window, const Rendering& rendering) {
    ChartSamples samples;
    tessport_sim::DeviceProfile profile;
    std::string error;
    // An invalid profile or page source gives back the empty samples, and the error text is
    // dropped, so callers must check the width.
    if (!tessport_sim::ParseProfile(profileText, profile, error)) return samples;
    const std::unique_ptr<tessport_sim::PageSource> source = tessport_sim::MakePageSource(profile, error);
    if (source == nullptr) return samples;

    tessport_sim::ScanSettings settings;
    settings.xDpi = settings.yDpi = window.dpi;
    settings.left = window.left;
    settings.top = window.top;
    settings.width = window.width;
    settings.height = window.height;
    settings.colourCode = rendering.colourCode;
    settings.depth = rendering.depth;
    settings.threshold = rendering.threshold;
    settings.tone = rendering.tone;
    const tessport_sim::RawScan raw = tessport_sim::RenderScan(*source, settings);

    samples.width = window.width;
    samples.height = window.height;
    samples.channels = (rendering.colourCode == 0x13 || rendering.colourCode == 0x23) ? 3 : 1;
    samples.values.resize(static_cast<std::size_t>(samples.width) * samples.height * samples.channels);
    for (std::uint32_t y = 0; y < samples.height; ++y) {
        // Raw lines are stepped by bytesPerLine and output rows by their sample count, so padding
        // at the end of a raw line never reaches the values. WireBits turns the requested depth
        // into the width actually sent.
        UnpackLine(raw.bytes.data() + static_cast<std::size_t>(y) * raw.bytesPerLine, samples.width,
                   samples.channels, tessport_sim::WireBits(rendering.depth),
                   samples.values.data() + static_cast<std::size_t>(y) * samples.width * samples.channels);
    }
    return samples;
}

}  // namespace tarnwick::e2e
