/*
 * Checks how a line of text becomes a simulated scanner's profile. A text is a profile name
 * followed by comma-separated options, and ParseProfile either fills a DeviceProfile and succeeds
 * or fails with a reason in its error string. Tests of good texts go through Parse and then look
 * at the fields and derived values; the others call ParseProfile directly, because they need its
 * result or its message.
 */
#include <gtest/gtest.h>

#include "profile.h"

namespace tessport_sim {
namespace {

// The expectation is not fatal, so after a refused text the caller goes on with whatever the
// profile then holds, and the printed text and reason explain the failures that follow.
DeviceProfile Parse(std::string_view text) {
    DeviceProfile profile;
    std::string error;
    EXPECT_TRUE(ParseProfile(text, profile, error)) << text << ": " << error;
    return profile;
}

TEST(ProfileTest, EmptyTextIsAnEscB8FlatbedAt1200DpiWithAnA4Area) {
    DeviceProfile profile = Parse("");
    EXPECT_FALSE(profile.fsCapable);
    EXPECT_EQ(profile.CommandLevel(), 8);
    EXPECT_EQ(profile.baseDpi, 1200u);
    // 10200 by 14040 pixels at 1200 dpi is 8.5 by 11.7 inches.
    EXPECT_EQ(profile.areaWidth, 10200u);
    EXPECT_EQ(profile.areaHeight, 14040u);
    EXPECT_EQ(profile.optionUnit, OptionUnit::None);
    EXPECT_FALSE(profile.DoublesResolution());
}

struct NamedCase {
    const char* text;
    bool fs;
    int level;
    bool doubles;
    std::uint32_t maxDpi;
};

// Where doubles is true, maxDpi is twice the base resolution: tq-4200 is listed at 300 dpi and
// reaches 600. The last row gets there through the model option, which lifts esc-b8 from 1200 to
// 2400.
TEST(ProfileTest, ProfileNamesSelectCommandSetLevelAndModel) {
    const NamedCase cases[] = {
        {"esc-b3", false, 1, false, 300},   {"esc-b4", false, 2, false, 600},  {"esc-b5", false, 3, false, 600},
        {"esc-b6", false, 6, false, 1200},  {"esc-b7", false, 7, false, 1200}, {"esc-a5", false, 4, false, 600},
        {"fs-b6", true, 6, false, 600},     {"fs-b8", true, 8, false, 1200},   {"tq-4200", false, 6, true, 600},
        {"tq-420xr", false, 6, true, 600},  {"tq-31200", false, 7, true, 1200}, {"tq-5800x", true, 8, true, 800},
        {"esc-b8,model=SCANNER TQ-71200", false, 8, true, 2400},
    };
    for (const NamedCase& c : cases) {
        DeviceProfile profile = Parse(c.text);
        EXPECT_EQ(profile.fsCapable, c.fs) << c.text;
        EXPECT_EQ(profile.CommandLevel(), c.level) << c.text;
        EXPECT_EQ(profile.DoublesResolution(), c.doubles) << c.text;
        EXPECT_EQ(profile.MaxDpi(), c.maxDpi) << c.text;
    }
}

// The device listing comes from the same table the names select from.
TEST(ProfileTest, SummariesDescribeEveryProfileName) {
    const std::vector<ProfileSummary> summaries = ProfileSummaries();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(summaries.empty());
    for (const ProfileSummary& summary : summaries) {
        EXPECT_TRUE(NamesProfile(summary.name)) << summary.name;
        DeviceProfile profile;
        std::string error;
        EXPECT_TRUE(ParseProfile(summary.name, profile, error)) << summary.name << ": " << error;
    }
    const auto described = [&](std::string_view name) {
        for (const ProfileSummary& summary : summaries) {
            if (summary.name == name) return summary.description;
        }
        // A missing name yields this text, so the comparison fails with a readable value.
        return std::string("(not listed)");
    };
    EXPECT_EQ(described("esc-b8"), "ESC command set, level B8, 1200 dpi (the default scanner)");
    EXPECT_EQ(described("fs-b3"), "FS command set, level B3, 600 dpi");
    EXPECT_EQ(described("tq-4200"), "ESC command set, level B6, 300 dpi (accepts 600)");
    EXPECT_EQ(described("tq-5800x"), "FS command set, level B8, 400 dpi");
    // Options after the comma don't stop a text from naming a profile.
    EXPECT_TRUE(NamesProfile("esc-b8,image=/tmp/page.png"));
    EXPECT_FALSE(NamesProfile("esc-b9"));
}

TEST(ProfileTest, OptionsSetGeometryUnitsAndFaults) {
    DeviceProfile profile = Parse("esc-b8,dpi=600,area=a3,adf-caps,sheets=3,paper=a5,fail-read=4+,nak=Gz,"
                                  "reply-length=I:200,status=0x80");
    EXPECT_EQ(profile.baseDpi, 600u);
    // The area is counted at the chosen dpi: 7020 / 600 is 11.7 inches, the short side of A3.
    EXPECT_EQ(profile.areaWidth, 7020u);
    EXPECT_EQ(profile.areaHeight, 9924u);
    EXPECT_EQ(profile.optionUnit, OptionUnit::Adf);
    EXPECT_TRUE(profile.adfCapA && profile.adfCapB);
    EXPECT_EQ(profile.sheets, 3u);
    ASSERT_NE(profile.adfPaper, nullptr);
    EXPECT_EQ(profile.adfPaper->width, 583u);
    // "4+" fails the fourth read and those after it, while a plain "2", as below, hits just the
    // second.
    EXPECT_FALSE(profile.failRead.Hits(3));
    EXPECT_TRUE(profile.failRead.Hits(4));
    EXPECT_TRUE(profile.failRead.Hits(9));
    EXPECT_EQ(profile.nakLetters, "Gz");
    ASSERT_EQ(profile.replyLength.size(), 1u);
    EXPECT_EQ(profile.replyLength[0].letter, 'I');
    EXPECT_EQ(profile.replyLength[0].bytes, 200u);
    EXPECT_EQ(profile.replyStatus, 0x80);

    EXPECT_EQ(Parse("esc-b8,area=4x6").areaWidth, 4800u);
    FaultPoint once = Parse("esc-b8,fail-write=2").failWrite;
    EXPECT_TRUE(once.Hits(2));
    EXPECT_FALSE(once.Hits(3));
}

// Each text breaks one rule, such as an unknown name, an option without its value or a status
// beyond one byte (0x100). The model name has 21 characters where 16 are allowed.
TEST(ProfileTest, BadTextsAreRefusedWithAReason) {
    const char* cases[] = {"esc-b9", "esc-b8,colour", "esc-b8,dpi=abc", "esc-b8,adf=1", "esc-b8,sheets",
                           "esc-b8,paper=a7", "esc-b8,fail-read=0", "esc-b8,reply-length=I200",
                           "esc-b8,area=a9", "esc-b3,adf", "esc-b8,dpi=2400,area=a3,dpi=4800",
                           "esc-b8,model=A NAME LONGER THAN 16", "esc-b8,status=0x100"};
    for (const char* text : cases) {
        DeviceProfile profile;
        std::string error;
        EXPECT_FALSE(ParseProfile(text, profile, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace tessport_sim
