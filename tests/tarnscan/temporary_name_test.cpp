// The temporary name of a page's file fits in one file name whatever the destination's length,
// and only names of that form, for that destination, are recognised as such.
#include <gtest/gtest.h>

#include "temporary_name.h"

namespace tarnscan {
namespace {

// The usual limit for one file name on Linux, in bytes and not in characters.
constexpr std::size_t kMaxName = 255;

struct LengthCase {
    const char* name;
    std::string fileName;
    unsigned long processId;
};

class TemporaryNameLength : public ::testing::TestWithParam<LengthCase> {};

// A round trip: builds a name, fills the random part with x's, and expects the matcher to
// recognise it and return the same process id.
TEST_P(TemporaryNameLength, FitsAndIsRecognised) {
    const LengthCase& length = GetParam();
    const std::string entry =
        TemporaryNamePrefix(length.fileName, length.processId, kMaxName) + std::string(kTemporarySuffixLength, 'x');
    EXPECT_LE(entry.size(), kMaxName);
    // The leading dot hides the file. Eight bytes are compared because the shortest name,
    // page.png, has that many, and a cut name must still begin like its destination.
    EXPECT_TRUE(entry.starts_with("." + length.fileName.substr(0, 8))) << entry;
    const TemporaryNameMatch match = MatchTemporaryName(entry, length.fileName, kMaxName);
    EXPECT_TRUE(match.matches) << entry;
    EXPECT_EQ(match.processId, length.processId);
}

// The lengths lie around the limit. LongestUncut needs 1 for the dot, 230 for the name, 10 for
// ".tarnscan-", 7 digits, a dash and 6 for the suffix, exactly 255. JustTooLong comes to 258 with
// its one digit and must be cut.
INSTANTIATE_TEST_SUITE_P(
    Table, TemporaryNameLength,
    ::testing::Values(LengthCase{"Short", "page.png", 42}, LengthCase{"LongestUncut", std::string(230, 'a'), 4194304},
                      LengthCase{"JustTooLong", std::string(239, 'a'), 1},
                      LengthCase{"Longest", std::string(255, 'a'), 4194304}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TemporaryNameLength, AShortNameIsKeptWhole) {
    EXPECT_EQ(TemporaryNamePrefix("page.png", 42, kMaxName), ".page.png.tarnscan-42-");
}

TEST(TemporaryNameLength, ACutNameSplitsNoCharacter) {
    // 200 single bytes and 40 two-byte UTF-8 characters make 280 bytes, so the cut falls among the
    // two-byte ones.
    std::string name = std::string(200, 'a');
    for (int i = 0; i < 40; ++i) name += "\xC3\xA9";
    // Each further digit takes one byte from the name: 236 bytes fit with process id 1, 235 with
    // 12. The limit thus falls between two characters in one case and inside one in the next.
    for (unsigned long processId : {1ul, 12ul, 123ul, 1234ul}) {
        const std::string prefix = TemporaryNamePrefix(name, processId, kMaxName);
        // Gets the length of the kept name by taking off the fixed parts; the 2 stands for the
        // leading dot and the closing dash.
        const std::size_t kept = prefix.size() - std::string(".tarnscan-").size() - std::to_string(processId).size() - 2;
        EXPECT_EQ(prefix.substr(1, kept), name.substr(0, kept)) << prefix;
        // name[kept] is the first byte left out. In UTF-8 a byte of the form 10xxxxxx continues a
        // character, so finding one here would mean that its beginning was kept.
        EXPECT_NE(static_cast<unsigned char>(name[kept]) & 0xC0, 0x80) << "cut inside a character at " << kept;
    }
}

// processId is empty for a name that matches without carrying a process id.
struct MatchCase {
    const char* name;
    const char* entry;
    bool matches;
    std::optional<unsigned long> processId;
};

class TemporaryNameMatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(TemporaryNameMatchTable, OfPagePng) {
    const TemporaryNameMatch match = MatchTemporaryName(GetParam().entry, "page.png", kMaxName);
    EXPECT_EQ(match.matches, GetParam().matches);
    // For a name that does not match, the process id is left open and not compared.
    if (GetParam().matches) {
        EXPECT_EQ(match.processId, GetParam().processId);
    }
}

// The suffix must be exactly 6 letters or digits, so 5 and 7 are refused. CutShortName is refused
// because page.png fits whole and would not have been shortened.
INSTANTIATE_TEST_SUITE_P(
    Table, TemporaryNameMatchTable,
    ::testing::Values(MatchCase{"WithProcessId", ".page.png.tarnscan-731-Ab3dE9", true, 731ul},
                      MatchCase{"WithoutProcessId", ".page.png.tarnscan-Ab3dE9", true, std::nullopt},
                      MatchCase{"OtherDestination", ".page2.png.tarnscan-731-Ab3dE9", false, std::nullopt},
                      MatchCase{"DestinationItself", "page.png", false, std::nullopt},
                      MatchCase{"NotHidden", "page.png.tarnscan-731-Ab3dE9", false, std::nullopt},
                      MatchCase{"ShortSuffix", ".page.png.tarnscan-731-Ab3dE", false, std::nullopt},
                      MatchCase{"LongSuffix", ".page.png.tarnscan-731-Ab3dE9x", false, std::nullopt},
                      MatchCase{"SignInProcessId", ".page.png.tarnscan--731-Ab3dE9", false, std::nullopt},
                      MatchCase{"PunctuationInSuffix", ".page.png.tarnscan-731-Ab3.E9", false, std::nullopt},
                      MatchCase{"CutShortName", ".page.pn.tarnscan-731-Ab3dE9", false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnscan
