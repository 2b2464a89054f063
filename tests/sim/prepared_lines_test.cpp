// Prepared lines against the reference render: whatever is kept or shared between rows and pages,
// every raw line is the one RenderScan makes line by line from the page source.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "chart.h"
#include "prepared_lines.h"
#include "raster_image.h"

namespace tessport_sim {
namespace {

constexpr double kWidth = 8.5;
constexpr double kHeight = 11.7;

struct LinesCase {
    double xDpi, yDpi;
    std::uint32_t left, top, width, height;
    std::uint8_t colour, depth;
    bool mirror;
    std::uint8_t threshold, gammaCode;
    bool invertedGreenTable;
};

ScanSettings SettingsOf(const LinesCase& c) {
    ScanSettings s;
    s.xDpi = c.xDpi;
    s.yDpi = c.yDpi;
    s.left = c.left;
    s.top = c.top;
    s.width = c.width;
    s.height = c.height;
    s.colourCode = c.colour;
    s.depth = c.depth;
    s.mirror = c.mirror;
    s.threshold = c.threshold;
    s.tone.gammaCode = c.gammaCode;
    if (c.invertedGreenTable) {
        s.tone.loaded[ToneSettings::kGreen] = true;
        for (int i = 0; i < 256; ++i) s.tone.tables[ToneSettings::kGreen][i] = static_cast<std::uint8_t>(255 - i);
    }
    return s;
}

std::string Describe(const ScanSettings& s) {
    return "dpi " + std::to_string(s.xDpi) + "x" + std::to_string(s.yDpi) + " window " + std::to_string(s.left) + "," +
           std::to_string(s.top) + " " + std::to_string(s.width) + "x" + std::to_string(s.height) + " colour " +
           std::to_string(s.colourCode) + " depth " + std::to_string(s.depth) + " mirror " + std::to_string(s.mirror);
}

// Starts a page from `lines` and compares every raw line with the reference render.
void ExpectPageMatchesReference(PreparedLines& lines, const PageSource& source, const ScanSettings& settings) {
    SCOPED_TRACE(Describe(settings));
    const RawScan expected = RenderScan(source, settings);
    lines.BeginPage(std::make_unique<ScanRenderer>(source, settings));
    ASSERT_EQ(lines.BytesPerLine(), expected.bytesPerLine);
    ASSERT_EQ(lines.LineCount(), expected.lineCount);
    for (std::uint32_t line = 0; line < expected.lineCount; ++line) {
        const std::uint8_t* want = expected.bytes.data() + static_cast<std::size_t>(line) * expected.bytesPerLine;
        ASSERT_EQ(std::memcmp(lines.Line(line), want, expected.bytesPerLine), 0) << "line " << line;
    }
}

// Whole-height windows across every band of the chart, in every colour code and depth, mirrored
// or not, with each tone: once cold and once from the kept lines.
TEST(PreparedLinesTest, EveryLineEqualsTheReferenceRenderColdAndWarm) {
    const auto chart = MakeTestChart(kWidth, kHeight);
    const LinesCase cases[] = {
        {40, 40, 0, 0, 340, 468, 0x00, 8, false, 0, 0x02, false},
        {40, 40, 0, 0, 340, 468, 0x00, 1, true, 0x30, 0x00, true},
        {72, 72, 3, 5, 601, 830, 0x13, 8, false, 0, 0x20, false},
        {72, 72, 3, 5, 601, 830, 0x23, 16, true, 0, 0x02, false},
        {50, 75, 10, 0, 401, 870, 0x13, 4, false, 0, 0x01, false},
        {50, 75, 10, 0, 400, 870, 0x23, 3, true, 0, 0x02, false},
        {60, 45, 0, 20, 510, 500, 0x01, 12, false, 0, 0x02, false},
        {60, 45, 0, 20, 509, 500, 0x02, 8, true, 0, 0x10, true},
        {30, 30, 100, 30, 155, 320, 0x10, 1, false, 0xF0, 0x02, false},
        {30, 30, 100, 30, 155, 320, 0x20, 8, false, 0, 0x00, true},
        {30, 30, 100, 30, 155, 320, 0x30, 4, true, 0, 0x02, false},
        {100, 100, 0, 390, 850, 450, 0x13, 1, false, 0, 0x02, false},  // the wedge and the colour field
    };
    for (const LinesCase& c : cases) {
        PreparedLines lines;
        const ScanSettings settings = SettingsOf(c);
        ExpectPageMatchesReference(lines, *chart, settings);
        const std::size_t stored = lines.StoredBytes();
        EXPECT_GT(stored, 0u);
        ExpectPageMatchesReference(lines, *chart, settings);
        EXPECT_EQ(lines.StoredBytes(), stored) << "a repeated page is copies only";
    }
}

// A session changes its settings between pages: kept lines serve only pages made alike.
TEST(PreparedLinesTest, LinesAreKeptOnlyForPagesMadeAlike) {
    const auto chart = MakeTestChart(kWidth, kHeight);
    const ScanSettings first = SettingsOf({50, 50, 10, 0, 300, 500, 0x13, 8, false, 0, 0x02, false});
    PreparedLines lines;
    ExpectPageMatchesReference(lines, *chart, first);
    const std::size_t stored = lines.StoredBytes();

    ScanSettings lower = first;  // other rows of the platen through the same columns
    lower.top = 37;
    lower.height = 200;
    ExpectPageMatchesReference(lines, *chart, lower);
    EXPECT_EQ(lines.StoredBytes(), stored) << "rows already seen are not made again";

    ScanSettings variants[7] = {first, first, first, first, first, first, first};
    variants[0].mirror = true;
    variants[1].left = 11;
    variants[2].colourCode = 0x23;
    variants[3].depth = 16;
    variants[4].tone.gammaCode = 0x00;
    variants[5].threshold = 0x20;
    variants[5].depth = 1;
    variants[6].yDpi = 51;
    for (const ScanSettings& changed : variants) {
        ExpectPageMatchesReference(lines, *chart, changed);
        ExpectPageMatchesReference(lines, *chart, first);
    }
}

// The white rows below the chart are one row; a page twice as tall adds nothing to the store.
TEST(PreparedLinesTest, StoreHoldsDistinctRowsOnlyWhateverThePageHeight) {
    const double dpi = 100;
    const auto single = MakeTestChart(kWidth, kHeight);
    const auto twice = MakeTestChart(kWidth, 2 * kHeight);
    PreparedLines singleLines;
    PreparedLines twiceLines;
    const ScanSettings page = SettingsOf({dpi, dpi, 0, 0, 850, 1170, 0x13, 8, false, 0, 0x02, false});
    ScanSettings tallPage = page;
    tallPage.height = 2 * page.height;
    ExpectPageMatchesReference(singleLines, *single, page);
    ExpectPageMatchesReference(twiceLines, *twice, tallPage);
    EXPECT_EQ(twiceLines.StoredBytes(), singleLines.StoredBytes());
    // Far fewer rows than the page: the wedge (200 rows) and colour field (100) vary per row, the
    // other bands are a handful of rows.
    EXPECT_LT(singleLines.StoredBytes(), 320u * 850 * 3);
}

// Over the budget the rows are rendered each time: the bytes stay those of the reference.
TEST(PreparedLinesTest, RowsBeyondTheBudgetAreRenderedEachTime) {
    const auto chart = MakeTestChart(kWidth, kHeight);
    const ScanSettings settings = SettingsOf({60, 60, 0, 0, 510, 702, 0x02, 8, true, 0, 0x02, false});
    const std::size_t budget = 10 * 3 * 510;  // ten image rows of three planes
    PreparedLines lines(budget);
    ExpectPageMatchesReference(lines, *chart, settings);
    EXPECT_EQ(lines.StoredBytes(), budget);
    ExpectPageMatchesReference(lines, *chart, settings);
    // Lines taken out of order, as a block longer than the page takes them.
    const RawScan expected = RenderScan(*chart, settings);
    for (std::uint32_t line : {700u, 2u, 1500u, 0u, 1501u, 2105u, 1u}) {
        ASSERT_EQ(std::memcmp(lines.Line(line), expected.bytes.data() + line * expected.bytesPerLine,
                              expected.bytesPerLine), 0) << "line " << line;
    }
}

// An image file: every image row is its own row; scan rows that fall on one image row share it.
TEST(PreparedLinesTest, ImageRowsMatchTheReferenceRender) {
    RasterImage image;
    image.width = 7;
    image.height = 5;
    for (std::uint32_t i = 0; i < image.width * image.height; ++i) {
        const auto v = static_cast<std::uint16_t>(i * 1871u);
        image.pixels.push_back({v, static_cast<std::uint16_t>(~v), static_cast<std::uint16_t>(v * 3u)});
    }
    const auto source = MakeRasterSource(image, 10);
    PreparedLines lines;
    ExpectPageMatchesReference(lines, *source, SettingsOf({25, 25, 0, 0, 20, 16, 0x13, 16, false, 0, 0x02, false}));
    EXPECT_EQ(lines.StoredBytes(), 6u * 20 * 6) << "five image rows and the white below";
    ExpectPageMatchesReference(lines, *source, SettingsOf({25, 35, 2, 1, 17, 20, 0x01, 8, true, 0, 0x00, false}));
}

}  // namespace
}  // namespace tessport_sim
