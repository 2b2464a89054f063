/*
 * Checks two kinds of string handling with length limits: cutting a scanner description to 79
 * bytes, and building paths below the Windows directory. The cut takes a lead-byte test as a
 * parameter, so the tests do not depend on the system's code page. The path functions return no
 * value when the result would be too long, and the tests probe both sides of each limit.
 */
#include <gtest/gtest.h>

#include "core/scanner_text.h"
#include "core/windows_paths.h"

namespace {

using namespace ostrel;

// Shift-JIS lead bytes.
bool JapaneseLeadByte(unsigned char byte) {
    // The gap from 0xA0 to 0xDF is left out because half-width katakana there take one byte.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
bool NoLeadByte(unsigned char) {
    return false;
}

TEST(ScannerText, DescriptionsUpTo79BytesStayWhole) {
    const std::string exact(79, 'a');
    EXPECT_EQ(ShortenDescription(exact, NoLeadByte), exact);
    EXPECT_EQ(ShortenDescription("", NoLeadByte), "");
}

TEST(ScannerText, LongerDescriptionsAreCutTo79Bytes) {
    EXPECT_EQ(ShortenDescription(std::string(200, 'b'), NoLeadByte), std::string(79, 'b'));
}

// In the first string a plain cut at 79 would keep 0x83 without its second byte, so the whole
// character goes and 78 bytes remain. The "d" is a literal of its own because a hex escape would
// take it in as a further digit.
TEST(ScannerText, CutNeverSplitsATwoByteCharacter) {
    // 78 single bytes, then a two-byte character that would end at byte 80.
    const std::string description = std::string(78, 'c') + "\x83\x58" + "d";
    EXPECT_EQ(ShortenDescription(description, JapaneseLeadByte), std::string(78, 'c'));
    // 77 single bytes: the two-byte character fits exactly.
    const std::string fits = std::string(77, 'c') + "\x83\x58" + "d";
    EXPECT_EQ(ShortenDescription(fits, JapaneseLeadByte), std::string(77, 'c') + "\x83\x58");
}

TEST(WindowsPaths, ScreenCalFileGoesBelowTwainCalibrat) {
    const std::optional<ScreenCalPaths> paths = ScreenCalPathsFor("C:\\WINDOWS");
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->twainDirectory, "C:\\WINDOWS\\TWAIN");
    EXPECT_EQ(paths->calibrationDirectory, "C:\\WINDOWS\\TWAIN\\CALIBRAT");
    EXPECT_EQ(paths->file, "C:\\WINDOWS\\TWAIN\\CALIBRAT\\SCREEN.CAL");
}

// The suffix has 26 characters. A path of exactly kMaxPathLength is accepted, and one more
// character is refused.
TEST(WindowsPaths, TooLongWindowsDirectoryFailsCleanly) {
    const std::size_t suffix = std::string("\\TWAIN\\CALIBRAT\\SCREEN.CAL").size();
    EXPECT_TRUE(ScreenCalPathsFor(std::string(kMaxPathLength - suffix, 'w')));
    EXPECT_FALSE(ScreenCalPathsFor(std::string(kMaxPathLength - suffix + 1, 'w')));
}

// The program part has 27 characters, so a directory of 100 makes 127 and passes, while 101 makes
// 128 and fails.
TEST(WindowsPaths, HalvaneProgramPathFits127Characters) {
    const std::string program = "\\TWAIN_32\\MORTIX\\MORTIX.EXE";
    EXPECT_EQ(HalvaneProgramPath("C:\\WINDOWS", program), "C:\\WINDOWS\\TWAIN_32\\MORTIX\\MORTIX.EXE");
    EXPECT_TRUE(HalvaneProgramPath(std::string(127 - program.size(), 'w'), program));
    EXPECT_FALSE(HalvaneProgramPath(std::string(128 - program.size(), 'w'), program));
}

}  // namespace
