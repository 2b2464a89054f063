// Whole pages from the simulated scanner, compared with the lines it renders for the same
// window: the engine's window, block reading, plane gathering and row placement end to end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "chart.h"
#include "channel/port_library.h"
#include "esc/esc_engine.h"
#include "lines/line_routines.h"
#include "profile.h"
#include "wire.h"

namespace tarnwick::test {
namespace {

// Each case scans one page through EscEngine over the simulated port, then builds the page it
// should have produced by calling RenderScan and the line routines directly. The profile string
// drives both halves. pixelType and layout go into the engine's request, while colourCode and
// depth reach only the renderer, so a case has to give a pair that describes the same scan. The
// two pages must match byte for byte.
struct SimPageCase {
    std::string name;
    std::string profile;
    std::uint32_t pixelType;
    std::uint32_t layout;
    std::uint8_t colourCode;
    std::uint8_t depth;
};

class SimPageTest : public ::testing::TestWithParam<SimPageCase> {};

constexpr std::uint32_t kWidth = 200;  // a multiple of 8: the window is exactly the page
constexpr std::uint32_t kHeight = 40;
constexpr std::uint16_t kDpi = 100;
// 7 does not divide the 40 lines of the page: five full calls would carry 35 lines and leave 5, so
// a short delivery has to be handled as well.
constexpr std::uint32_t kLinesPerCall = 7;

TEST_P(SimPageTest, DeliversTheScannersLines) {
    const SimPageCase& c = GetParam();
    // Set before the port library is loaded, with the same string that ParseProfile reads below,
    // so both halves work on one device description.
    setenv("TESSPORT_SIM", c.profile.c_str(), 1);
    std::unique_ptr<PortLibrary> port = PortLibrary::Load();
    ASSERT_NE(port, nullptr);
    ScannerRecord record{};
    DriverContext context{port.get(), &record};
    EscEngine engine(context);
    ASSERT_EQ(engine.Open(), 1) << engine.GetScanError();

    record.pixelType = c.pixelType;
    record.resolution = kDpi;
    record.zoomPercent = 100;
    // The window is written out again in the ScanSettings below; change the two together or the
    // pages will show different parts of the source.
    record.imageLeft = 40;
    record.imageTop = 30;
    record.imageWidth = kWidth;
    record.imageHeight = kHeight;
    record.threshold = -1;
    AcquireInfo info{};
    ASSERT_GT(engine.InitAcquire(c.layout, nullptr, &info), 0);
    const std::uint32_t lineBytes = info.bytesPerLine;
    // The request is set once, before the first call. The status comes back as TARNWICK_ACQUIRE_OK
    // and goes into the following calls with that value.
    info.status = TARNWICK_ACQUIRE_LARGE_BUFFER;
    Bytes page;
    int complete = 0;
    while (!complete) {
        Bytes buffer(kLinesPerCall * lineBytes);
        complete = engine.AcquireImage(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &info);
        // This also ends the loop when a call fails without reporting the page complete.
        ASSERT_EQ(info.status, TARNWICK_ACQUIRE_OK) << engine.GetScanError();
        // Bottom-up layouts fill each call's buffer from its end.
        const bool topDown = c.layout == 1 || c.layout == 3;
        for (std::uint32_t i = 0; i < info.linesDelivered; ++i) {
            // For a bottom-up delivery of 7 lines, i = 0 takes buffer row 6 and i = 6 takes row 0,
            // so page is always built from the top down.
            const std::uint32_t row = topDown ? i : info.linesDelivered - 1 - i;
            page.insert(page.end(), buffer.begin() + row * lineBytes, buffer.begin() + (row + 1) * lineBytes);
        }
    }
    engine.Close();

    tessport_sim::DeviceProfile profile;
    std::string error;
    ASSERT_TRUE(tessport_sim::ParseProfile(c.profile, profile, error)) << error;
    std::unique_ptr<tessport_sim::PageSource> source = tessport_sim::MakePageSource(profile, error);
    ASSERT_NE(source, nullptr) << error;
    tessport_sim::ScanSettings settings;
    settings.xDpi = settings.yDpi = kDpi;
    settings.left = 40;
    settings.top = 30;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.colourCode = c.colourCode;
    settings.depth = c.depth;
    const tessport_sim::RawScan raw = tessport_sim::RenderScan(*source, settings);

    // What the line routine makes of the rendered lines.
    const int swap = c.layout != 1;
    const std::uint32_t rawLinesPerLine = c.pixelType == 4 ? 3 : 1;
    Bytes expected(kHeight * lineBytes, 0);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        const std::uint8_t* first = raw.bytes.data() + y * rawLinesPerLine * raw.bytesPerLine;
        RawLine line;
        line.count = kWidth;
        line.plane1 = first;
        line.plane2 = first + raw.bytesPerLine;
        line.plane3 = first + 2 * raw.bytesPerLine;
        std::uint8_t* out = expected.data() + y * lineBytes;
        switch (c.pixelType) {
            case 2: CopyLineGray8(line, out, 0, 0); break;
            case 4: MapLineColorCube(line, out, swap, 0); break;
            case 5: CopyLineRgb24(line, out, swap, 0); break;
            // A case with another pixel type needs its own branch here, naming the routine that
            // makes its lines.
            default: FAIL() << "no expectation for this pixel type";
        }
    }
    // The size is checked first, so a lost or repeated line shows up as a count and not just as
    // differing bytes.
    ASSERT_EQ(page.size(), expected.size());
    EXPECT_TRUE(page == expected) << "the delivered page differs from the scanner's lines";
}

// Only the layout 2 case takes the reversed row order; layouts 2 and 3 both expect swapped colour.
INSTANTIATE_TEST_SUITE_P(
    Profiles, SimPageTest,
    ::testing::Values(SimPageCase{"GreyBlockMode", "esc-b8", 2, 1, 0x00, 8},
                      SimPageCase{"GreyOneLinePerBlock", "esc-b3", 2, 1, 0x00, 8},
                      SimPageCase{"ColourBottomUpSwapped", "esc-b8", 5, 2, 0x13, 8},
                      SimPageCase{"ColourKeptInScannerOrder", "esc-b6", 5, 1, 0x13, 8},
                      SimPageCase{"LineSequenceColour", "esc-b8", 4, 3, 0x02, 3},
                      SimPageCase{"LineSequenceColourLevelB3", "esc-b3", 4, 1, 0x02, 3}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tarnwick::test
