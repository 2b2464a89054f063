// The driver's error codes and their meanings: every code the public header names has exactly the
// meaning written here, and no other code has one.
#include "error_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>

#include "tarnwick/tarnwick.h"

#ifndef TARNWICK_PUBLIC_HEADER
#error "TARNWICK_PUBLIC_HEADER must name include/tarnwick/tarnwick.h"
#endif

namespace tarnwick::source {
namespace {

// One row of the table: the code's name as the header spells it, its number and the exact meaning
// expected. The name serves both as the test's name and as the key when the table is compared with
// the header.
struct MeaningCase {
    const char* name;
    std::int32_t code;
    const char* meaning;
};

// The # operator takes the argument's spelling before any expansion, so one mention of the code
// gives both its name and its value and the two can't drift apart.
#define TARNWICK_MEANING(code, meaning) MeaningCase{#code, code, meaning}

// The table is used twice: each row becomes a test of its own, and all rows together must equal
// the set of codes read from the header. A new code therefore needs a row here as well as a
// meaning in the driver.
const MeaningCase kMeaningCases[] = {
    TARNWICK_MEANING(TARNWICK_ERROR_NONE, "no error"),
    TARNWICK_MEANING(TARNWICK_ERROR_EMPTY_LINE,
                     "empty line or caller buffer shorter than one line; ESC engine: identification failed"),
    TARNWICK_MEANING(TARNWICK_ERROR_FETCH_LINE, "ESC engine: fetching a line failed"),
    TARNWICK_MEANING(TARNWICK_ERROR_STATUS_REQUEST,
                     "status request failed, reply without STX; ESC engine: opening the port failed"),
    TARNWICK_MEANING(TARNWICK_ERROR_ALLOCATION, "ESC engine: allocating the transfer buffer failed"),
    TARNWICK_MEANING(TARNWICK_ERROR_TRANSFER, "data transfer failed"),
    TARNWICK_MEANING(TARNWICK_ERROR_UNSUPPORTED_LEVEL, "unsupported command level"),
    TARNWICK_MEANING(TARNWICK_ERROR_OPTION_DETAIL_08, "option unit error (ADF detail bit 3)"),
    TARNWICK_MEANING(TARNWICK_ERROR_OPTION_DETAIL_04, "option unit error (ADF detail bit 2)"),
    TARNWICK_MEANING(TARNWICK_ERROR_OPTION_DETAIL_02, "option unit error (ADF or TPU detail bit 1)"),
    TARNWICK_MEANING(TARNWICK_ERROR_WINDOW_CUT, "line or window too large for the transfer limits"),
    TARNWICK_MEANING(TARNWICK_ERROR_DEVICE, "device error, or settings or scan start refused"),
    TARNWICK_MEANING(TARNWICK_ERROR_NOT_READY, "FS engine: scanner not ready"),
    TARNWICK_MEANING(TARNWICK_ERROR_WINDOW_ORIGIN, "ESC engine, level 8: window origin beyond 16 bits"),
    TARNWICK_MEANING(TARNWICK_ERROR_WINDOW_SIZE,
                     "window wider than 32752 pixels (ESC level 8 also: height beyond 16 bits)"),
};

#undef TARNWICK_MEANING

class ErrorMeaning : public ::testing::TestWithParam<MeaningCase> {};

// The description wraps the number and the meaning, so code 22 reads "error 22 (device error, or
// settings or scan start refused)".
TEST_P(ErrorMeaning, IsTheDocumentedText) {
    const MeaningCase& row = GetParam();
    EXPECT_TRUE(IsDriverErrorCode(row.code));
    EXPECT_STREQ(DriverErrorMeaning(row.code), row.meaning);
    EXPECT_EQ(DescribeDriverError(row.code), "error " + std::to_string(row.code) + " (" + row.meaning + ")");
}

// GoogleTest wants unique test names of letters, digits and underscores, which the codes' names
// already are.
INSTANTIATE_TEST_SUITE_P(Table, ErrorMeaning, ::testing::ValuesIn(kMeaningCases),
                         [](const ::testing::TestParamInfo<MeaningCase>& info) { return std::string(info.param.name); });

// Every code the public header names, read from the header itself: a code added there without a
// meaning (or without a row above) fails here.
std::map<std::string, std::int32_t> HeaderErrorCodes() {
    // If the file can't be opened the text is empty, and so is the map; the caller asserts against
    // that.
    std::ifstream file(TARNWICK_PUBLIC_HEADER);
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Group 1 is the name and group 2 the decimal value, with an optional minus sign. An entry
    // without an explicit number isn't matched.
    const std::regex entry(R"((TARNWICK_ERROR_\w+)\s*=\s*(-?\d+))");
    std::map<std::string, std::int32_t> codes;
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
        codes[(*it)[1]] = std::stoi((*it)[2]);
    }
    return codes;
}

TEST(ErrorCodes, EveryCodeOfThePublicHeaderHasItsMeaning) {
    const std::map<std::string, std::int32_t> header = HeaderErrorCodes();
    ASSERT_FALSE(header.empty()) << "no error code read from " << TARNWICK_PUBLIC_HEADER;
    std::map<std::string, std::int32_t> rows;
    for (const MeaningCase& row : kMeaningCases) rows[row.name] = row.code;
    // Comparing whole maps catches a code missing on either side as well as a differing number.
    EXPECT_EQ(header, rows);
    for (const auto& [name, code] : header) EXPECT_TRUE(IsDriverErrorCode(code)) << name;
}

// Codes between and beyond the defined ones, and negative ones, have no meaning.
TEST(ErrorCodes, UndefinedCodesHaveNone) {
    // These numbers include the gaps next to defined codes, such as 21 and 23 around 22, so a
    // lookup that works by range would fail here.
    for (const std::int32_t code : {-1, 2, 3, 5, 6, 11, 12, 17, 21, 23, 30, 32, 33, 36, 255}) {
        EXPECT_FALSE(IsDriverErrorCode(code)) << code;
        EXPECT_STREQ(DriverErrorMeaning(code), "unknown error") << code;
    }
}

}  // namespace
}  // namespace tarnwick::source
