// The image side of the simulated scanner: what lies on the platen (the built-in test chart or
// an image file) and the raw lines the scanner sends for given settings. End-to-end tests render
// the expected scanner output with RenderScan and compare the driver's lines with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessport_sim {

struct DeviceProfile;

struct Rgb16 {
    std::uint16_t r;
    std::uint16_t g;
    std::uint16_t b;
};

// Names what a row of the platen looks like: two rows with equal keys have the same colours at
// every position across. `kind` tells the sort of row, `detail` the one value it depends on.
struct RowKey {
    std::uint32_t kind = 0;
    std::uint64_t detail = 0;
    bool operator==(const RowKey&) const = default;
};

// What the platen shows. Coordinates are inches from the top-left corner of the platen;
// everything outside the document is white.
class PageSource {
public:
    virtual ~PageSource() = default;
    // The colours at (u[i], v) for i < count.
    virtual void SampleRow(double v, const double* u, std::size_t count, Rgb16* out) const = 0;
    // The key of the row at `v`: rows that sample alike share it, so their lines are made once.
    virtual RowKey RowKeyAt(double v) const = 0;
};

// The built-in chart laid out on a platen of the given size: orientation marks (a black square
// at the top-left corner, a black bar at the top-right one), a grey ramp, colour patches, fine
// lines, a resolution wedge, a colour field and a checkerboard (layout in sim/README.md).
std::unique_ptr<PageSource> MakeTestChart(double widthInches, double heightInches);

// What lies on the platen of a scanner with this profile: the image file of the profile, or the
// chart sized to the main area. Null with `error` set when the image file cannot be read.
std::unique_ptr<PageSource> MakePageSource(const DeviceProfile& profile, std::string& error);

// Tone as the scanner applies it to 8-bit samples.
struct ToneSettings {
    enum Table { kRed, kGreen, kBlue, kMono };
    std::uint8_t gammaCode = 0x02;
    std::array<bool, 4> loaded{};
    std::array<std::array<std::uint8_t, 256>, 4> tables{};
    bool operator==(const ToneSettings&) const = default;
};

// The scan as the device was told to make it.
struct ScanSettings {
    double xDpi = 300;  // resolution after zoom
    double yDpi = 300;
    std::uint32_t left = 0;  // window, pixels at that resolution
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t colourCode = 0x00;
    std::uint8_t depth = 8;
    bool mirror = false;
    std::uint8_t threshold = 0x80;  // 0 counts as 0x80
    ToneSettings tone;
};

// Bits of one sample on the wire for a requested depth: bi-level packs eight to a byte, 3 and
// 4 bits travel as nibbles, 8 bits as bytes, deeper samples as little-endian 16-bit words.
inline std::uint32_t WireBits(std::uint8_t depth) {
    if (depth == 1) return 1;
    if (depth <= 4) return 4;
    if (depth == 8) return 8;
    return 16;
}

bool IsSupportedColourCode(std::uint8_t code);
bool IsSupportedDepth(std::uint8_t depth);

// The lines the scanner sends for a page, one after another (three per image line for the
// line-sequence colour codes 0x01 and 0x02).
struct RawScan {
    std::uint32_t bytesPerLine = 0;
    std::uint32_t lineCount = 0;
    std::vector<std::uint8_t> bytes;
};

RawScan RenderScan(const PageSource& source, const ScanSettings& settings);

}  // namespace tessport_sim
