// Batch file names from a pattern.
#include <gtest/gtest.h>

#include "batch_names.h"

namespace tarnscan {
namespace {

// One row: a pattern, a page number and the file name they must give.
struct NameCase {
    const char* pattern;
    std::uint32_t page;
    const char* expected;
};

class BatchNaming : public ::testing::TestWithParam<NameCase> {};

TEST_P(BatchNaming, PutsThePageNumberIn) {
    std::string error;
    // A fatal check, so no name is built from a pattern that was refused.
    ASSERT_TRUE(CheckBatchPattern(GetParam().pattern, error)) << error;
    EXPECT_EQ(BatchFileName(GetParam().pattern, GetParam().page), GetParam().expected);
}

// The width is a minimum: %03d turns 7 into 007 but leaves 1234 whole, and %3d pads with spaces. A
// doubled percent sign comes out as one and does not count as the page number.
INSTANTIATE_TEST_SUITE_P(Table, BatchNaming,
                         ::testing::Values(NameCase{"out%d.pnm", 1, "out1.pnm"},
                                           NameCase{"out%d.pnm", 12, "out12.pnm"},
                                           NameCase{"page-%03d.png", 7, "page-007.png"},
                                           NameCase{"page-%03d.png", 1234, "page-1234.png"},
                                           NameCase{"p%3d", 5, "p  5"},
                                           NameCase{"100%%-%d.tiff", 2, "100%-2.tiff"}));

// One row: a pattern to refuse and a piece of the message expected for it.
struct BadPatternCase {
    const char* pattern;
    const char* message;
};

class BadBatchPattern : public ::testing::TestWithParam<BadPatternCase> {};

TEST_P(BadBatchPattern, IsRefused) {
    std::string error;
    EXPECT_FALSE(CheckBatchPattern(GetParam().pattern, error));
    // Looks for the piece anywhere in the message, so the wording around it may change without
    // breaking the test.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// A %s or %n would let the pattern read or write memory if it went to printf; none of it does.
INSTANTIATE_TEST_SUITE_P(Table, BadBatchPattern,
                         ::testing::Values(BadPatternCase{"out.pnm", "needs exactly one %d"},
                                           BadPatternCase{"%d-%d.pnm", "needs exactly one %d"},
                                           BadPatternCase{"%s.pnm", "may hold only %d"},
                                           BadPatternCase{"%n%d", "may hold only %d"},
                                           BadPatternCase{"%123d", "may hold only %d"},
                                           BadPatternCase{"page%", "may hold only %d"}));

// A pattern that is given wins over the format, so .tiff stays although the format is png. Only
// the empty pattern takes its extension from the format, and page 3 then becomes out3.png.
TEST(BatchNaming, DefaultPatternCarriesTheFormatsExtension) {
    EXPECT_EQ(BatchPattern("scan-%03d.tiff", "png"), "scan-%03d.tiff");
    EXPECT_EQ(BatchFileName(BatchPattern("", "png"), 3), "out3.png");
}

}  // namespace
}  // namespace tarnscan
