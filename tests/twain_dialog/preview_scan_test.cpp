// The dialog's preview through the real driver and the simulated scanner: a colour page of the
// source's whole area at 75 dpi, whatever the session was prepared for before, and a failure
// that leaves no image.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "dialog_model.h"
#include "preview_scan.h"
#include "scanner_session.h"
#include "temporary_directory.h"

namespace tarnwick::twain_dialog {
namespace {

class PreviewScanTest : public testing::Test {
protected:
    void Open(const std::string& profile) {
        std::string error;
        stack_ = source::ScannerStack::Load(profile, "", error);
        ASSERT_TRUE(stack_) << error;
        session_ = std::make_unique<source::ScannerSession>(stack_->Api());
        ASSERT_TRUE(session_->Open(error)) << error;
        catalogue_ = source::CatalogueOf(*session_);
    }

    // The size the caller layer gives a page of the source's whole area at the preview resolution.
    source::ScanWindow WholePage(ScanSource scanSource) const {
        return source::ExpectedScanWindow({}, catalogue_.Area(scanSource), PreviewResolution(catalogue_));
    }

    std::unique_ptr<source::ScannerStack> stack_;
    std::unique_ptr<source::ScannerSession> session_;
    SettingsCatalogue catalogue_;
};

TEST_F(PreviewScanTest, TheWholeSourceAtSeventyFiveDpiInColour) {
    // Dark on the left half of the platen, white on the right, as 75 dpi pixels.
    test::TemporaryDirectory directory;
    ASSERT_FALSE(directory.Path().empty());
    const std::string image = directory.File("halves.pgm");
    {
        constexpr int kWidth = 640, kHeight = 880;
        std::ofstream file(image, std::ios::binary);
        file << "P5\n" << kWidth << " " << kHeight << "\n255\n";
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) file.put(static_cast<char>(x < kWidth / 2 ? 0 : 255));
        }
    }
    Open("esc-b8,image=" + image + ",image-dpi=75");

    // The session was last prepared for something else: the preview asks for its own page.
    std::string error;
    ScanSettings gray = catalogue_.Defaults();
    gray.mode = source::ScanMode::Gray;
    gray.resolution = 300;
    gray.area.width = 20;
    ASSERT_TRUE(session_->Prepare(gray, error)) << error;

    PreviewImage preview;
    ASSERT_TRUE(ScanPreview(*session_, catalogue_, ScanSource::Flatbed, preview, error)) << error;
    const source::ScanWindow page = WholePage(ScanSource::Flatbed);
    EXPECT_EQ(preview.width, page.widthPixels);
    EXPECT_EQ(preview.height, page.heightPixels);
    ASSERT_EQ(preview.rgb.size(), std::size_t{preview.width} * preview.height * 3);

    const auto sample = [&](std::uint32_t x, std::uint32_t y) {
        return preview.rgb[(std::size_t{y} * preview.width + x) * 3 + 1];
    };
    EXPECT_LT(sample(100, 400), 64);
    EXPECT_LT(sample(300, 800), 64);
    EXPECT_GT(sample(340, 400), 192);
    EXPECT_GT(sample(preview.width - 1, 10), 192);
}

TEST_F(PreviewScanTest, TheTransparencyUnitsArea) {
    Open("esc-b6,tpu");
    std::string error;
    PreviewImage preview;
    ASSERT_TRUE(ScanPreview(*session_, catalogue_, ScanSource::Transparency, preview, error)) << error;
    const source::ScanWindow page = WholePage(ScanSource::Transparency);
    EXPECT_EQ(preview.width, page.widthPixels);
    EXPECT_EQ(preview.height, page.heightPixels);
    EXPECT_NE(page.heightPixels, WholePage(ScanSource::Flatbed).heightPixels);
}

TEST_F(PreviewScanTest, AFailedScanLeavesNoImageAndSaysWhy) {
    Open("esc-b8,disconnect=1");
    PreviewImage preview;
    preview.width = 7;
    std::string error;
    EXPECT_FALSE(ScanPreview(*session_, catalogue_, ScanSource::Flatbed, preview, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(preview.width, 0u);
    EXPECT_TRUE(preview.rgb.empty());
}

}  // namespace
}  // namespace tarnwick::twain_dialog
