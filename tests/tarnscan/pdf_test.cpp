// PDF output read back by a real PDF reader (poppler's pdfinfo and pdfimages): the page count of
// a batch, and each page's decoded pixels against the same scan written as PNM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "tarnscan_process.h"

namespace tarnscan::test {
namespace {

// The samples of a binary PNM after its header (comments allowed), and its width and height.
struct Raster {
    std::string magic;
    unsigned width = 0;
    unsigned height = 0;
    std::string samples;
};

Raster ReadRaster(const std::string& path) {
    const std::string data = ReadFile(path);
    static const std::regex header(R"(^(P[456])\s+(?:#[^\n]*\n\s*)*(\d+)\s+(\d+)\s+(?:(\d+)\s)?)");
    std::smatch match;
    Raster raster;
    if (!std::regex_search(data, match, header)) return raster;
    raster.magic = match[1];
    raster.width = static_cast<unsigned>(std::stoul(match[2]));
    raster.height = static_cast<unsigned>(std::stoul(match[3]));
    raster.samples = data.substr(static_cast<std::size_t>(match.length(0)));
    return raster;
}

int LargestDifference(const std::string& a, const std::string& b) {
    int largest = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        largest = std::max(largest, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
    }
    return largest;
}

struct PdfCase {
    const char* name;
    const char* scan;      // the scan's settings, for the PDF and the PNM alike
    const char* pdfOnly;   // options of the PDF alone
    const char* extracted;   // the extension pdfimages gives the page's image
    const char* colourSpace;  // as pdfimages -list names it
    int pages;
    int tolerance;  // 0: the pixels are the scan's exactly
};

class PdfOutput : public ::testing::TestWithParam<PdfCase> {};

TEST_P(PdfOutput, ReadsBackAsTheScannedPages) {
    if (!ToolAvailable("pdfinfo") || !ToolAvailable("pdfimages")) GTEST_SKIP() << "poppler-utils missing";
    const PdfCase& pdfCase = GetParam();
    TemporaryDirectory directory;
    const std::string pdf = directory.File("scan.pdf");
    const bool batch = pdfCase.pages > 1;
    const std::string scan = std::string(pdfCase.scan) + " --resolution 50 -y 30";
    TarnscanRun run = RunTarnscan(directory, scan + " " + pdfCase.pdfOnly + (batch ? " -b" : "") + " -o " + Quoted(pdf));
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const CommandResult info = RunCommand("pdfinfo " + Quoted(pdf) + " 2>&1");
    ASSERT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           " + std::to_string(pdfCase.pages) + "\n"), std::string::npos)
        << info.output;
    EXPECT_EQ(info.output.find("Error"), std::string::npos) << info.output;

    // The same pages as PNM, and the PDF's images as the reader decodes them.
    const std::string pnm = directory.File("page%d.pnm");
    run = RunTarnscan(directory, scan + (batch ? " --batch=" + Quoted(pnm) : " -o " + Quoted(directory.File("page1.pnm"))));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const CommandResult list = RunCommand("pdfimages -list " + Quoted(pdf));
    EXPECT_NE(list.output.find(std::string(" ") + pdfCase.colourSpace + " "), std::string::npos) << list.output;
    const CommandResult extract =
        RunCommand("pdfimages " + Quoted(pdf) + " " + Quoted(directory.File("extracted")) + " 2>&1");
    ASSERT_EQ(extract.exitCode, 0) << extract.output;
    for (int page = 1; page <= pdfCase.pages; ++page) {
        const Raster scanned = ReadRaster(directory.File("page" + std::to_string(page) + ".pnm"));
        char name[32];
        std::snprintf(name, sizeof name, "extracted-%03d.%s", page - 1, pdfCase.extracted);
        const Raster rendered = ReadRaster(directory.File(name));
        ASSERT_EQ(rendered.width, scanned.width) << "page " << page;
        ASSERT_EQ(rendered.height, scanned.height) << "page " << page;
        // pdfimages writes grey images as PPM: each grey sample three times.
        std::string expected = scanned.samples;
        if (scanned.magic == "P5" && rendered.magic == "P6") {
            expected.clear();
            for (char sample : scanned.samples) expected.append(3, sample);
        } else {
            ASSERT_EQ(rendered.magic, scanned.magic) << "page " << page;
        }
        ASSERT_EQ(rendered.samples.size(), expected.size()) << "page " << page;
        EXPECT_LE(LargestDifference(rendered.samples, expected), pdfCase.tolerance) << "page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PdfOutput,
    ::testing::Values(PdfCase{"LosslessColour", "", "", "ppm", "rgb", 1, 0},
                      PdfCase{"LosslessGrayFeederBatch", "-d esc-b8,adf,sheets=3 --source ADF --mode Gray", "", "ppm",
                              "gray", 3, 0},
                      PdfCase{"LosslessLineart", "-d fs-b8 --mode Lineart", "", "pbm", "gray", 1, 0},
                      // The test chart's sharp edges are where JPEG loses most.
                      PdfCase{"JpegColourFlatbedBatch", "--batch-count=2", "--pdf-pages=jpeg", "ppm", "rgb", 2, 96},
                      PdfCase{"JpegGray", "-d fs-b8 --mode Gray", "--pdf-pages=jpeg", "ppm", "gray", 1, 96}),
    [](const auto& info) { return std::string(info.param.name); });

// A PDF batch is one document: a page that fails leaves the destination as it was.
TEST(PdfBatch, FailedPageLeavesTheOldFile) {
    TemporaryDirectory directory;
    const std::string pdf = directory.File("scan.pdf");
    RunCommand("printf 'earlier' >" + Quoted(pdf));
    const TarnscanRun run = RunTarnscan(directory, "-d esc-b8,adf,sheets=3,error-block=3 --source ADF --resolution 100 "
                                                   "--mode Gray -y 100 -b -o " +
                                                       Quoted(pdf));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("0 pages written"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(pdf), "earlier");
}

// A page that fails after others went into the document is cut off; the pages before stay, a
// whole document (the old file is replaced by it), whichever way the pages are stored.
TEST(PdfBatch, FailedLaterPageKeepsThePagesBefore) {
    if (!ToolAvailable("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
    for (const char* pages : {"lossless", "jpeg"}) {
        TemporaryDirectory directory;
        const std::string pdf = directory.File("scan.pdf");
        RunCommand("printf 'earlier' >" + Quoted(pdf));
        // The 100th read falls in the second page's image data.
        const TarnscanRun run = RunTarnscan(directory, "-d esc-b8,adf,sheets=3,fail-read=100 --source ADF --resolution 100 "
                                                       "--mode Gray -y 100 -b --pdf-pages=" + std::string(pages) +
                                                           " -o " + Quoted(pdf));
        EXPECT_EQ(run.exitCode, 1) << pages << ": " << run.err;
        EXPECT_NE(run.err.find("keeps the pages finished before"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("1 page written"), std::string::npos) << run.err;
        const CommandResult info = RunCommand("pdfinfo " + Quoted(pdf) + " 2>&1");
        EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << pages << ": " << info.output;
        EXPECT_EQ(info.output.find("Error"), std::string::npos) << pages << ": " << info.output;
        const std::string data = ReadFile(pdf);
        EXPECT_TRUE(data.size() > 6 && data.compare(data.size() - 6, 6, "%%EOF\n") == 0) << pages;
    }
}

}  // namespace
}  // namespace tarnscan::test
