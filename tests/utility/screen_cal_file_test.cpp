/*
 * Checks the contents of the 835-byte screen calibration file and how it is written.
 * BuildScreenCalFile lays out the bytes in memory, and WriteScreenCalFile sends them field by
 * field through a CalFileWriter. A scripted writer counts calls and injects failures, while the
 * ScreenCalOnDisk tests use the stdio writer in a temporary directory. In both settings a failed
 * write must not leave a partial file behind.
 */
#include "core/screen_cal_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/calibration_index.h"
#include "core/gamma_curve.h"
#include "core/stdio_file_writer.h"

namespace {

using namespace ostrel;

// Five bytes, so 28 zeros fill the rest of the 33-byte text field.
const std::string kJapaneseScreen = "\xBD\xB8\xD8\xB0\xDD";

// Records each write; can refuse to create the file or write short at the n-th write.
class ScriptedWriter : public CalFileWriter {
public:
    bool Create() override {
        ++creates;
        return createSucceeds;
    }
    std::size_t Write(const std::uint8_t* bytes, std::size_t count) override {
        writeSizes.push_back(count);
        // A short write takes one byte less than asked, the smallest shortfall a caller has to
        // notice. The count must be at least 1 then, or the subtraction would wrap.
        const std::size_t written = writeSizes.size() == shortAtWrite ? count - 1 : count;
        contents.insert(contents.end(), bytes, bytes + written);
        return written;
    }
    void Close() override { ++closes; }
    void Remove() override { ++removes; }

    bool createSucceeds = true;
    std::size_t shortAtWrite = 0;  // 1-based; 0 never
    int creates = 0;
    int closes = 0;
    int removes = 0;
    std::vector<std::size_t> writeSizes;
    std::vector<std::uint8_t> contents;
};

// The fields lie at 0 (name, 16 bytes), 16 (text, 33), 49, 305 and 561 (curves, 256 each) and 817
// (trailer, 18), which adds up to 835.
TEST(ScreenCalFile, LaysOutNameTextThreeCurvesAndTrailer) {
    const ScreenCalBytes bytes = BuildScreenCalFile(GammaForIndex(12), kJapaneseScreen);
    // Stops the test on a wrong size, because the fixed offsets below would otherwise reach past
    // the end.
    ASSERT_EQ(bytes.size(), 835u);
    const std::vector<std::uint8_t> name(bytes.begin(), bytes.begin() + 16);
    EXPECT_EQ(name, (std::vector<std::uint8_t>{'S', 'C', 'R', 'E', 'E', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    const std::vector<std::uint8_t> text(bytes.begin() + 16, bytes.begin() + 49);
    std::vector<std::uint8_t> expectedText(33, 0);
    std::copy(kJapaneseScreen.begin(), kJapaneseScreen.end(), expectedText.begin());
    EXPECT_EQ(text, expectedText);
    const GammaCurve curve = BuildGammaCurve(2.2);
    for (std::size_t copy = 0; copy < 3; ++copy) {
        EXPECT_TRUE(std::equal(curve.begin(), curve.end(), bytes.begin() + 49 + 256 * copy)) << "curve " << copy;
    }
    // A fixed number beside the comparison with BuildGammaCurve, which would not notice an error
    // in the curve function itself.
    EXPECT_EQ(bytes[49 + 128], 186);
    const std::vector<std::uint8_t> trailer(bytes.begin() + 817, bytes.end());
    EXPECT_EQ(trailer, (std::vector<std::uint8_t>{0x64, 0, 0, 0, 0, 0, 0, 0, 0x64, 0, 0, 0, 0, 0, 0, 0, 0x64, 0}));
}

// Of the 40 characters 32 are kept, at offsets 16 to 47, and offset 48 holds the closing zero. At
// gamma 1.0 the curve begins with 0, so an 'x' at offset 49 would mean the text had run into it.
TEST(ScreenCalFile, OverlongTextKeepsAZeroAtTheEndOfItsField) {
    const ScreenCalBytes bytes = BuildScreenCalFile(1.0, std::string(40, 'x'));
    EXPECT_EQ(bytes[16 + 31], 'x');
    EXPECT_EQ(bytes[16 + 32], 0);
    EXPECT_EQ(bytes[49], 0);  // the curve starts where it always does
}

TEST(ScreenCalFile, WritesEachFieldWithOneCall) {
    ScriptedWriter writer;
    EXPECT_EQ(WriteScreenCalFile(writer, 2.2, kJapaneseScreen), kScreenCalWritten);
    EXPECT_EQ(writer.writeSizes, (std::vector<std::size_t>{16, 33, 256, 256, 256, 18}));
    const ScreenCalBytes expected = BuildScreenCalFile(2.2, kJapaneseScreen);
    // With both end iterators given, std::equal also compares the lengths, so surplus bytes fail
    // the test.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), writer.contents.begin(), writer.contents.end()));
    EXPECT_EQ(writer.closes, 1);
    EXPECT_EQ(writer.removes, 0);
}

// When Create fails there is nothing to clean up. Remove must not be called, as it could delete a
// file that this call did not make.
TEST(ScreenCalFile, UncreatableFileGivesMinusTwo) {
    ScriptedWriter writer;
    writer.createSucceeds = false;
    EXPECT_EQ(WriteScreenCalFile(writer, 2.2, kJapaneseScreen), kScreenCalNotCreated);
    EXPECT_TRUE(writer.writeSizes.empty());
    EXPECT_EQ(writer.removes, 0);
}

// Lets each of the six writes fall short in turn. The number of writes equals the failing field,
// so nothing follows the short write, and the file is closed and removed once.
TEST(ScreenCalFile, ShortWriteOfAnyFieldStopsClosesAndRemoves) {
    for (std::size_t field = 1; field <= 6; ++field) {
        ScriptedWriter writer;
        writer.shortAtWrite = field;
        EXPECT_EQ(WriteScreenCalFile(writer, 2.2, kJapaneseScreen), kScreenCalShortWrite) << "field " << field;
        EXPECT_EQ(writer.writeSizes.size(), field) << "no write after the short one";
        EXPECT_EQ(writer.closes, 1);
        EXPECT_EQ(writer.removes, 1);
    }
}

// The real file writer, made to fail at the third field: the partial file must be gone.
class ShortFileWriter : public StdioFileWriter {
public:
    using StdioFileWriter::StdioFileWriter;
    std::size_t Write(const std::uint8_t* bytes, std::size_t count) override {
        // The third field is the first curve, so 128 of its 256 bytes are written, after 16 + 33
        // bytes that went through whole.
        return ++writes == 3 ? StdioFileWriter::Write(bytes, count / 2) : StdioFileWriter::Write(bytes, count);
    }
    int writes = 0;
};

// Gives each test its own directory, named after the test, so tests running side by side do not
// meet. Writers are local to the test bodies and are therefore destroyed before TearDown deletes
// the directory.
class ScreenCalOnDisk : public testing::Test {
protected:
    void SetUp() override {
        directory_ = std::filesystem::temp_directory_path() /
                     ("ostrel_cal_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run may have left.
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        path_ = (directory_ / "SCREEN.CAL").string();
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }

    std::vector<std::uint8_t> FileBytes() const {
        // A file that cannot be opened yields an empty vector, not an error. Binary mode keeps
        // line-end bytes as they are.
        std::ifstream file(path_, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    std::filesystem::path directory_;
    std::string path_;
};

TEST_F(ScreenCalOnDisk, CompleteFileHoldsExactly835Bytes) {
    StdioFileWriter writer(path_);
    ASSERT_EQ(WriteScreenCalFile(writer, 3.0, kJapaneseScreen), kScreenCalWritten);
    const ScreenCalBytes expected = BuildScreenCalFile(3.0, kJapaneseScreen);
    // The writer still exists here, so the bytes must have reached the file through the Close
    // inside WriteScreenCalFile and not through the writer's destructor.
    EXPECT_EQ(FileBytes(), std::vector<std::uint8_t>(expected.begin(), expected.end()));
}

TEST_F(ScreenCalOnDisk, ExistingFileIsTruncatedAndRewritten) {
    // The temporary stream is closed at the end of this statement, before the writer opens the
    // file. Its 2000 bytes exceed 835, so a file that was not truncated would show by its size.
    std::ofstream(path_, std::ios::binary) << std::string(2000, 'z');
    StdioFileWriter writer(path_);
    ASSERT_EQ(WriteScreenCalFile(writer, 1.0, kJapaneseScreen), kScreenCalWritten);
    EXPECT_EQ(FileBytes().size(), 835u);
}

TEST_F(ScreenCalOnDisk, ShortWriteDeletesThePartialFile) {
    ShortFileWriter writer(path_);
    EXPECT_EQ(WriteScreenCalFile(writer, 2.2, kJapaneseScreen), kScreenCalShortWrite);
    EXPECT_FALSE(std::filesystem::exists(path_));
}

// The writer does not make directories; that is left to its caller.
TEST_F(ScreenCalOnDisk, MissingDirectoryGivesMinusTwo) {
    StdioFileWriter writer((directory_ / "absent" / "SCREEN.CAL").string());
    EXPECT_EQ(WriteScreenCalFile(writer, 2.2, kJapaneseScreen), kScreenCalNotCreated);
}

}  // namespace
