// The simulated scanner's own rendering of a window, unpacked from its wire format into one
// value per pixel and channel: the ground truth the delivered pages are compared with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart.h"

namespace tarnwick::e2e {

// A window of the page, in pixels at `dpi`.
struct Window {
    std::uint32_t dpi = 100;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// What the scanner is asked for besides the window.
struct Rendering {
    std::uint8_t colourCode = 0x00;  // 0x00 grey, 0x13 R,G,B, 0x10/0x20/0x30 one channel
    std::uint8_t depth = 8;
    std::uint8_t threshold = 0;  // 0: the scanner's default
    tessport_sim::ToneSettings tone;
};

// Samples at the wire's precision: 0/1 at depth 1, the nibble at depths 3 and 4, the byte at
// depth 8, the 16-bit value at depths 12 and 16.
struct ChartSamples {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 1;
    std::vector<std::uint16_t> values;

    std::uint16_t At(std::uint32_t x, std::uint32_t y, std::uint32_t channel = 0) const {
        return values[(static_cast<std::size_t>(y) * width + x) * channels + channel];
    }
    // The same window read right to left.
    ChartSamples Mirrored() const;
};

// Renders the window with the chart of this simulator profile. Empty (width 0) when the
// profile is not valid.
ChartSamples RenderChart(const std::string& profile, const Window& window, const Rendering& rendering);

}  // namespace tarnwick::e2e
