// Image files on the platen: PNM always, PNG where the build has libpng.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "chart.h"
#include "profile.h"

namespace tessport_sim {
namespace {

class ImageSourceTest : public ::testing::Test {
protected:
    // Runs after failed tests too, so the file does not stay behind in the temporary directory.
    void TearDown() override { std::remove(path_.c_str()); }

    const std::string& Write(const std::string& bytes) {
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // Load opens the file. Writing again replaces the old contents.
        std::ofstream(path_, std::ios::binary) << bytes;
        return path_;
    }

    // Puts the file into a profile string, so the option parser is tested along with the loader. A
    // refused image gives a null source and a reason in error.
    std::unique_ptr<PageSource> Load(std::uint32_t dpi, std::string& error) {
        DeviceProfile profile;
        EXPECT_TRUE(ParseProfile("esc-b8,image=" + path_ + ",image-dpi=" + std::to_string(dpi), profile, error));
        return MakePageSource(profile, error);
    }

private:
    std::string path_ = ::testing::TempDir() + "sim_image_source_test.pnm";
};

TEST_F(ImageSourceTest, ColourPnmLiesAtTheTopLeftAtItsResolutionWithWhiteAround) {
    // 2 x 2 pixels: red, green / blue, black; a comment in the header.
    Write(std::string("P6\n# made by a test\n2 2\n255\n") + std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12));
    std::string error;
    auto source = Load(100, error);
    ASSERT_TRUE(source) << error;
    ScanSettings s;
    // The scan resolution equals the image-dpi passed to Load, so one scan pixel is one image
    // pixel, and the third column and row fall outside the image.
    s.xDpi = s.yDpi = 100;
    s.width = 3;
    s.height = 3;
    s.colourCode = 0x13;
    RawScan scan = RenderScan(*source, s);
    const std::vector<std::uint8_t> expected = {255, 0, 0, 0, 255, 0, 255, 255, 255,  // red, green, white
                                                0, 0, 255, 0, 0, 0, 255, 255, 255,    // blue, black, white
                                                255, 255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(scan.bytes, expected);
    // At twice the resolution each image pixel covers two by two scan pixels.
    s.xDpi = s.yDpi = 200;
    s.width = 4;
    s.height = 1;
    EXPECT_EQ(RenderScan(*source, s).bytes,
              std::vector<std::uint8_t>({255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0}));
}

TEST_F(ImageSourceTest, SixteenBitGreyPnmKeepsItsPrecision) {
    Write(std::string("P5 2 1 65535\n") + std::string("\x12\x34\xFF\xFF", 4));
    std::string error;
    auto source = Load(300, error);
    ASSERT_TRUE(source) << error;
    ScanSettings s;
    s.xDpi = s.yDpi = 300;
    s.width = 2;
    s.height = 1;
    s.depth = 16;
    RawScan scan = RenderScan(*source, s);
    // PNM stores 16-bit samples high byte first and the scan sends them low byte first, so 0x1234
    // comes out as 34 12.
    EXPECT_EQ(scan.bytes, std::vector<std::uint8_t>({0x34, 0x12, 0xFF, 0xFF}));
}

TEST_F(ImageSourceTest, BrokenFilesAreRefusedWithAReason) {
    // In order: the plain-text variant P3, one byte of pixel data where 2 * 2 * 3 = 12 are due, a
    // width of zero, and no PNM header at all.
    const std::string cases[] = {"P3\n1 1\n255\n0 0 0\n", "P6\n2 2\n255\n\xFF", "P5\n0 1\n255\n", "not an image"};
    for (const std::string& bytes : cases) {
        Write(bytes);
        std::string error;
        EXPECT_FALSE(Load(300, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace tessport_sim
