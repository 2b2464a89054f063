// Each writer, for each pixel kind, writes a file that the image tools read back with the same
// pixels: rows as the driver delivers them (1 = white, 16-bit little-endian), turned into the
// order the writer asks for as the page reader does, are stored correctly.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "image_writer.h"
#include "tool_runner.h"

namespace tarnscan {
namespace {

using test::Quoted;
using test::RunCommand;

// Hands `row`, as the driver delivers it, to `writer` in the order the writer asks for.
bool WriteDriverRow(ImageWriter& writer, PixelKind kind, std::vector<std::uint8_t> row) {
    // The conversion changes the bytes in place, in the copy of `row` made by passing it by value.
    // The rows of the case table therefore keep the driver's form and can be used again for the
    // next file format.
    tarnwick::source::RowConverter(kind, writer.WantedRowFormat()).Convert(row.data(), row.size());
    return writer.WriteRow(row.data());
}

// `rows` and `expected` describe one page in two notations, and the height is the number of rows.
// A row must hold the bytes of `width` pixels: an Rgb48 row of width 2 has 2 x 3 samples of 2
// bytes, so 12 bytes.
struct KindCase {
    const char* name;
    PixelKind kind;
    std::uint32_t width;
    std::vector<std::vector<std::uint8_t>> rows;  // as the driver delivers them
    const char* readAs;                            // ImageMagick output type
    int depth;
    std::vector<unsigned> expected;  // the samples read back, row by row (PBM: 1 = black)
};

// The low byte goes first: 0x1234 becomes 0x34, 0x12. A sample must fit in 16 bits, as higher bits
// are cut off.
std::vector<std::uint8_t> Le16(std::initializer_list<unsigned> samples) {
    std::vector<std::uint8_t> bytes;
    for (unsigned s : samples) {
        bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    return bytes;
}

const std::vector<KindCase>& KindCases() {
    // The bi-level rows show both the inversion and the padding. 0xA0 0xC0 is 1010 0000 11 in its
    // first ten bits with 1 = white, so PBM, with 1 = black, reads 0 1 0 1 1 1 1 1 0 0. The last
    // six bits lie beyond the width of 10 and differ between the two rows (zeros, then ones), yet
    // must not show in the result.
    static const std::vector<KindCase> cases{
        {"Bilevel", PixelKind::Bilevel, 10, {{0xA0, 0xC0}, {0x5F, 0x3F}}, "pbm", 1,
         {0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Gray8", PixelKind::Gray8, 3, {{0, 128, 255}, {10, 20, 30}}, "pgm", 8, {0, 128, 255, 10, 20, 30}},
        {"Gray16", PixelKind::Gray16, 3, {Le16({0x1234, 0xFFFF, 0x0001}), Le16({0x8000, 0x0100, 0x00FF})}, "pgm", 16,
         {0x1234, 0xFFFF, 0x0001, 0x8000, 0x0100, 0x00FF}},
        {"Rgb24", PixelKind::Rgb24, 2, {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 1, 2, 3}}, "ppm", 8,
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3}},
        {"Rgb48", PixelKind::Rgb48, 2,
         {Le16({0x1234, 0x5678, 0x9ABC, 0xFFFF, 0, 1}), Le16({0x0102, 0x0304, 0x0506, 0xA000, 0x0B00, 0x00C0})}, "ppm",
         16, {0x1234, 0x5678, 0x9ABC, 0xFFFF, 0, 1, 0x0102, 0x0304, 0x0506, 0xA000, 0x0B00, 0x00C0}},
    };
    return cases;
}

// The extension names the output file and also starts the test's name, so it must keep to letters,
// digits and underscores.
struct FormatInfo {
    ImageFileFormat format;
    const char* extension;
};

// JPEG is left out because these formats are compared sample for sample, which a lossy format
// cannot pass. It has its own test with a tolerance below.
constexpr FormatInfo kFormats[] = {
    {ImageFileFormat::Pnm, "pnm"}, {ImageFileFormat::Png, "png"}, {ImageFileFormat::Tiff, "tiff"}};

// The samples of a plain (P1, P2, P3) Netpbm text, after the header.
std::vector<unsigned> PlainSamples(const std::string& text, bool bits) {
    // Reading goes token by token, so line breaks in the text do not matter. The magic number is
    // read and dropped; the caller says through `bits` which form to expect.
    std::istringstream in(text);
    std::string magic;
    in >> magic;
    std::vector<unsigned> header;
    std::vector<unsigned> samples;
    // A PBM header has just width and height; PGM and PPM add the highest sample value. With the
    // wrong count, a header number would land among the samples or the first sample would be lost.
    const std::size_t headerValues = bits ? 2 : 3;
    for (std::string token; in >> token;) {
        // A comment runs to the end of its line, so the rest of the line is read away. `token`
        // serves as the scratch buffer and is overwritten by the next read.
        if (token[0] == '#') {
            std::getline(in, token);
            continue;
        }
        if (header.size() < headerValues) {
            header.push_back(static_cast<unsigned>(std::stoul(token)));
        } else if (bits) {
            // P1 text may pack its digits without spaces, so a token such as 0101 stands for four
            // samples and is split into characters.
            for (char c : token) samples.push_back(static_cast<unsigned>(c - '0'));
        } else {
            samples.push_back(static_cast<unsigned>(std::stoul(token)));
        }
    }
    return samples;
}

// The parameter is a pair of file format and pixel kind. Three formats and five kinds give 15
// tests.
class WriterRoundTrip : public ::testing::TestWithParam<std::tuple<FormatInfo, KindCase>> {};

TEST_P(WriterRoundTrip, ToolsReadBackTheSamePixels) {
    if (!test::ToolAvailable("convert") || !test::ToolAvailable("identify")) GTEST_SKIP() << "ImageMagick missing";
    const auto& [formatInfo, kindCase] = GetParam();
    test::TemporaryDirectory directory;
    const std::string path = directory.File(std::string("image.") + formatInfo.extension);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::unique_ptr<ImageWriter> writer = CreateImageWriter(formatInfo.format, file);
    ASSERT_TRUE(writer);
    // The height follows from the number of rows in the case, so Begin announces just as many rows
    // as the loop below writes.
    const ImageFormat format{kindCase.width, static_cast<std::uint32_t>(kindCase.rows.size()), kindCase.kind, 300};
    ASSERT_TRUE(writer->Begin(format)) << writer->Error();
    for (const auto& row : kindCase.rows) ASSERT_TRUE(WriteDriverRow(*writer, kindCase.kind, row)) << writer->Error();
    ASSERT_TRUE(writer->Finish()) << writer->Error();
    // The writer is destroyed while its file is still open, as it was given the FILE pointer.
    // Closing then flushes what stdio still buffers, and the tools, which open the file by its
    // path, see it whole.
    writer.reset();
    ASSERT_EQ(std::fclose(file), 0);

    test::CommandResult size = RunCommand("identify -format '%w %h' " + Quoted(path));
    ASSERT_EQ(size.exitCode, 0);
    EXPECT_EQ(size.output, std::to_string(format.width) + " " + std::to_string(format.height));

    // The depth asked for equals that of the case, so 16-bit samples come back unscaled: 0x1234 is
    // printed as 4660. Without compression the output is the plain text form that PlainSamples
    // reads.
    test::CommandResult pixels = RunCommand("convert " + Quoted(path) + " -depth " + std::to_string(kindCase.depth) +
                                            " -compress none " + kindCase.readAs + ":-");
    ASSERT_EQ(pixels.exitCode, 0);
    EXPECT_EQ(PlainSamples(pixels.output, kindCase.kind == PixelKind::Bilevel), kindCase.expected);

    // The pixels are compared by now, so a missing tiffinfo costs just the check of the resolution
    // tag. Its error output is joined to the normal output to appear in the failure message.
    if (formatInfo.format == ImageFileFormat::Tiff) {
        if (!test::ToolAvailable("tiffinfo")) GTEST_SKIP() << "tiffinfo missing";
        test::CommandResult info = RunCommand("tiffinfo " + Quoted(path) + " 2>&1");
        EXPECT_EQ(info.exitCode, 0) << info.output;
        EXPECT_NE(info.output.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info.output;
    }
    // PNG keeps whole pixels per metre: 300 dpi is stored as 11811, which reads back as 299.9994
    // dpi. Hence the rounding before the comparison.
    if (formatInfo.format == ImageFileFormat::Png) {
        test::CommandResult dpi = RunCommand("identify -units PixelsPerInch -format '%[fx:round(resolution.x)]' " +
                                             Quoted(path));
        EXPECT_EQ(dpi.output, "300");
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormatsAndKinds, WriterRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::ValuesIn(KindCases())),
                         [](const auto& info) {
                             // Gives names such as pnm_Bilevel, which have to be unique within the
                             // suite.
                             return std::string(std::get<0>(info.param).extension) + "_" + std::get<1>(info.param).name;
                         });

struct JpegCase {
    const char* name;
    PixelKind kind;
    std::vector<std::uint8_t> pixel;  // one pixel as the driver delivers it (bi-level: a whole byte of 8)
    const char* readAs;
    std::vector<unsigned> expected;  // its 8-bit samples after the round trip
};

class JpegWriterKinds : public ::testing::TestWithParam<JpegCase> {};

// JPEG holds 8-bit grey or RGB: a flat 16 x 16 page of each kind reads back within the loss of
// JPEG's quantisation.
TEST_P(JpegWriterKinds, ReadsBackAsEightBitSamples) {
    if (!test::ToolAvailable("convert") || !test::ToolAvailable("identify")) GTEST_SKIP() << "ImageMagick missing";
    const JpegCase& jpegCase = GetParam();
    test::TemporaryDirectory directory;
    const std::string path = directory.File("image.jpg");
    constexpr std::uint32_t kSide = 16;
    const bool bits = jpegCase.kind == PixelKind::Bilevel;
    std::vector<std::uint8_t> row;
    // A bi-level byte already covers 8 pixels, so 16 / 8 = 2 copies fill a row; the other kinds
    // need 16 copies of their pixel.
    for (std::uint32_t x = 0; x < (bits ? kSide / 8 : kSide); ++x) row.insert(row.end(), jpegCase.pixel.begin(), jpegCase.pixel.end());

    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::unique_ptr<ImageWriter> writer = CreateImageWriter(ImageFileFormat::Jpeg, file);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Begin({kSide, kSide, jpegCase.kind, 300})) << writer->Error();
    for (std::uint32_t y = 0; y < kSide; ++y) ASSERT_TRUE(WriteDriverRow(*writer, jpegCase.kind, row)) << writer->Error();
    ASSERT_TRUE(writer->Finish()) << writer->Error();
    writer.reset();
    ASSERT_EQ(std::fclose(file), 0);

    test::CommandResult dpi =
        RunCommand("identify -units PixelsPerInch -format '%[fx:round(resolution.x)] %w %h' " + Quoted(path));
    EXPECT_EQ(dpi.output, "300 16 16");
    test::CommandResult pixels =
        RunCommand("convert " + Quoted(path) + " -depth 8 -compress none " + jpegCase.readAs + ":-");
    ASSERT_EQ(pixels.exitCode, 0);
    const std::vector<unsigned> samples = PlainSamples(pixels.output, false);
    // The count is checked first, as the loop below would accept a page that is cut short. Grey
    // gives 16 x 16 = 256 samples, RGB 768.
    ASSERT_EQ(samples.size(), kSide * kSide * jpegCase.expected.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The expected pixel repeats over the page: in RGB, sample 4 is compared with entry 4 % 3
        // = 1, the green one.
        const unsigned expected = jpegCase.expected[i % jpegCase.expected.size()];
        ASSERT_NEAR(static_cast<int>(samples[i]), static_cast<int>(expected), 3) << "sample " << i;
    }
}

// The low bytes of the Rgb48 pixel are far from its high bytes. A writer that took the wrong byte
// would give 0xFF, 0x00, 0x80 instead of 0x10, 0xA0, 0x40, well outside the tolerance of 3.
INSTANTIATE_TEST_SUITE_P(
    Table, JpegWriterKinds,
    ::testing::Values(JpegCase{"BilevelWhite", PixelKind::Bilevel, {0xFF}, "pgm", {255}},
                      JpegCase{"BilevelBlack", PixelKind::Bilevel, {0x00}, "pgm", {0}},
                      JpegCase{"Gray8", PixelKind::Gray8, {128}, "pgm", {128}},
                      // Little-endian 16-bit samples keep their high byte.
                      JpegCase{"Gray16", PixelKind::Gray16, {0x34, 0xC8}, "pgm", {0xC8}},
                      JpegCase{"Rgb24", PixelKind::Rgb24, {200, 40, 90}, "ppm", {200, 40, 90}},
                      JpegCase{"Rgb48", PixelKind::Rgb48, {0xFF, 0x10, 0x00, 0xA0, 0x80, 0x40}, "ppm", {0x10, 0xA0, 0x40}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnscan
