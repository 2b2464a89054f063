// Windows at every edge of the scanner's area, scanned through the caller layer from the simulated
// scanner, hold exactly the pixels of the page the scanner renders there. The engines scan widths
// in steps (the ESC engine 8 pixels, the FS engine 2 or 16) and pad a window cut at the area's
// edge with its last pixel or byte, and the FS engine takes its origin in hundredths of an inch:
// a window the caller layer places wrongly shows here as invented pixels at the right edge or
// columns out of place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "collecting_writer.h"
#include "expected_lines.h"
#include "scan_mode_name.h"
#include "scanner_session.h"
#include "temporary_directory.h"

namespace tarnwick::e2e {
namespace {

using source::PageOutcome;
using source::PixelKind;
using source::ScanMode;

// The platen holds noise, so that no pixel repeated or out of place can pass for the right one.
constexpr std::uint32_t kImageDpi = 100;
constexpr std::uint32_t kImageWidth = 200;  // the area below, at kImageDpi
constexpr std::uint32_t kImageHeight = 150;
constexpr const char* kSmallArea = "area=2x1.5";

bool WriteNoiseImage(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::fprintf(file, "P6\n%u %u\n255\n", kImageWidth, kImageHeight);
    std::minstd_rand random(20261215);
    std::vector<unsigned char> pixels(std::size_t{kImageWidth} * kImageHeight * 3);
    for (unsigned char& sample : pixels) sample = static_cast<unsigned char>(random() >> 7);
    const bool written = std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    return std::fclose(file) == 0 && written;
}

// A window in pixels at the scan resolution, given from the area's edges: `fromRight` and
// `fromBottom` say that `left` and `top` count from the right and bottom edges to the window's
// far side (0: the window reaches the edge). A width or height of 0 reaches to the far edge.
struct EdgeWindow {
    const char* name;
    std::uint32_t left;
    bool fromRight;
    std::uint32_t top;
    bool fromBottom;
    std::uint32_t width;
    std::uint32_t height;
};

// Widths around the engines' steps of 2, 8 and 16 pixels, at and short of the right edge.
const EdgeWindow kWindows[] = {
    {"WholeArea", 0, false, 0, false, 0, 0},
    {"LeftEdge", 0, false, 9, false, 13, 6},
    // The FS engine rounds its origin in hundredths to a pixel: no hundredth gives pixel 7 at
    // 150 dpi, and at 72 dpi the 9 hundredths that 700 / 72 truncates to give pixel 6.
    {"InsideFromPixelSeven", 7, false, 7, false, 13, 6},
    {"TopEdge", 21, false, 0, false, 37, 5},
    {"BottomEdge", 21, false, 0, true, 37, 5},
    {"TopLeftCorner", 0, false, 0, false, 11, 4},
    {"BottomLeftCorner", 0, false, 0, true, 11, 4},
    {"TopRightCorner", 0, true, 0, false, 11, 4},
    {"BottomRightCorner", 0, true, 0, true, 11, 4},
    {"RightEdgeOnePixel", 0, true, 9, false, 1, 6},
    {"RightEdgeTwoPixels", 0, true, 9, false, 2, 6},
    {"RightEdgeSevenPixels", 0, true, 9, false, 7, 6},
    {"RightEdgeNinePixels", 0, true, 9, false, 9, 6},
    {"RightEdgeFifteenPixels", 0, true, 9, false, 15, 6},
    {"RightEdgeSeventeenPixels", 0, true, 9, false, 17, 6},
    {"RightEdgeThirtyOnePixels", 0, true, 9, false, 31, 6},
    {"RightEdgeSixtyOnePixels", 0, true, 9, false, 61, 6},
    {"OnePixelShortOfTheRightEdge", 1, true, 9, false, 20, 6},
    {"FivePixelsShortOfTheRightEdge", 5, true, 9, false, 13, 6},
    {"FullWidthBand", 0, false, 9, false, 0, 6},
};

struct SweepCase {
    const char* profile;
    ScanMode mode;
    std::uint16_t dpi;
};

// The step of the engine's scanned widths.
std::uint32_t WidthStep(const SweepCase& c) {
    if (std::string(c.profile).rfind("esc-", 0) == 0) return 8;
    return c.mode == ScanMode::Gray || c.mode == ScanMode::Color ? 2 : 16;
}

std::vector<SweepCase> AllCases() {
    std::vector<SweepCase> cases;
    // Both engines; an FS model whose identity lists half the resolutions and areas it takes.
    for (const char* profile : {"esc-b8", "fs-b8", "tq-5800x"}) {
        for (const ScanMode mode : {ScanMode::Lineart, ScanMode::Gray, ScanMode::Color, ScanMode::Gray16, ScanMode::Color48}) {
            for (const std::uint16_t dpi : {50, 72, 75, 100, 150}) cases.push_back({profile, mode, dpi});
        }
    }
    return cases;
}

std::string CaseName(const SweepCase& c) {
    std::string name = std::string(c.profile) + "_" + test::ScanModeName(c.mode) + "_" + std::to_string(c.dpi) + "dpi";
    for (char& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

// The columns [left, left + width) of `page`, those from `reach` on repeating the one before;
// bi-level rows get zero pixels up to a whole byte.
ChartSamples Crop(const ChartSamples& page, std::uint32_t left, std::uint32_t top, std::uint32_t width,
                  std::uint32_t height, std::uint32_t reach, bool bilevel) {
    ChartSamples crop;
    crop.width = bilevel ? (width + 7) / 8 * 8 : width;
    crop.height = height;
    crop.channels = page.channels;
    crop.values.assign(std::size_t{crop.width} * crop.height * crop.channels, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::uint32_t c = 0; c < crop.channels; ++c) {
                crop.values[(std::size_t{y} * crop.width + x) * crop.channels + c] =
                    page.At(std::min(left + x, reach - 1), top + y, c);
            }
        }
    }
    return crop;
}

void PrintTo(const SweepCase& c, std::ostream* os) { *os << CaseName(c); }

class EdgeWindowSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(EdgeWindowSweep, EveryWindowIsACropOfTheRenderedPage) {
    const SweepCase& c = GetParam();
    test::TemporaryDirectory folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string image = folder.File("noise.ppm");
    ASSERT_TRUE(WriteNoiseImage(image));
    const std::string profile = std::string(c.profile) + "," + kSmallArea + ",image=" + image +
                                ",image-dpi=" + std::to_string(kImageDpi);

    // The image's path would read as a port library's: the simulator takes the profile from its
    // variable instead.
    ASSERT_EQ(setenv("TESSPORT_SIM", profile.c_str(), 1), 0);
    std::string error;
    const std::unique_ptr<source::ScannerStack> stack = source::ScannerStack::Load("", "", error);
    ASSERT_TRUE(stack) << error;
    source::ScannerSession session(stack->Api());
    ASSERT_TRUE(session.Open(error)) << error;
    const std::uint32_t areaWidth = session.Record().mainWidth * c.dpi / 100;
    const std::uint32_t areaHeight = session.Record().mainHeight * c.dpi / 100;

    const Format format{source::PixelTypeFor(c.mode), false};
    const bool bilevel = source::PixelKindFor(c.mode) == PixelKind::Bilevel;
    const ChartSamples page = RenderChart(profile, Window{c.dpi, 0, 0, areaWidth, areaHeight}, ScannerRendering(format));
    ASSERT_EQ(page.width, areaWidth);

    for (const EdgeWindow& w : kWindows) {
        SCOPED_TRACE(w.name);
        const std::uint32_t width = w.width != 0 ? w.width : areaWidth - w.left;
        const std::uint32_t height = w.height != 0 ? w.height : areaHeight - w.top;
        const std::uint32_t left = w.fromRight ? areaWidth - w.left - width : w.left;
        const std::uint32_t top = w.fromBottom ? areaHeight - w.top - height : w.top;
        source::ScanSettings settings;
        settings.mode = c.mode;
        settings.resolution = c.dpi;
        const double mmPerPixel = source::kMillimetresPerInch / c.dpi;
        settings.area = {left * mmPerPixel, top * mmPerPixel, width * mmPerPixel, height * mmPerPixel};
        ASSERT_TRUE(session.Prepare(settings, error)) << error;
        test::CollectingWriter sink;
        ASSERT_EQ(session.ScanPage(sink, nullptr, [] { return false; }, error), PageOutcome::Complete) << error;
        ASSERT_EQ(sink.format_.width, width);
        ASSERT_EQ(sink.rows_.size(), height);

        // No scan of the engine's widths reaches the last pixels of the area's whole width when that
        // is no multiple of the step: they repeat the last one scanned.
        const std::uint32_t step = WidthStep(c);
        const std::uint32_t reach = left == 0 && width == areaWidth ? areaWidth / step * step : areaWidth;
        const ChartSamples crop = Crop(page, left, top, width, height, reach, bilevel);
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::vector<std::uint8_t> expected = ExpectedLine(crop, y, format, TARNWICK_LAYOUT_TOP_DOWN_RGB, width);
            std::vector<std::uint8_t> delivered = sink.rows_[y];
            ASSERT_EQ(delivered.size(), expected.size());
            // Bits after a bi-level row's last pixel carry no pixel.
            if (bilevel && width % 8 != 0) delivered.back() &= static_cast<std::uint8_t>(0xFF << (8 - width % 8));
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(delivered[i], expected[i]) << "window " << left << "+" << width << " x " << top << "+"
                                                     << height << ", row " << y << ", byte " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EnginesModesResolutions, EdgeWindowSweep, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace tarnwick::e2e
