/*
 * Builds the whole calibration file in memory, then hands it to a writer in field-sized pieces.
 * The contents are complete before the file is created, so a failed build leaves no file behind.
 * The piece sizes must follow the layout offsets and add up to the file size.
 */
#include "screen_cal_file.h"

#include <algorithm>

#include "gamma_curve.h"

namespace ostrel {

namespace {

constexpr std::string_view kName = "SCREEN";
constexpr std::uint16_t kMatrix[9] = {100, 0, 0, 0, 100, 0, 0, 0, 100};

// Each offset adds the size of what comes before it: text at 16, curves at 49, matrix at 817.
constexpr std::size_t kTextOffset = kNameFieldSize;
constexpr std::size_t kCurveOffset = kTextOffset + kTextFieldSize;
constexpr std::size_t kTrailerOffset = kCurveOffset + kCurveCount * kCurveSize;

// The fields in file order, each written with one call.
constexpr std::array<std::size_t, 6> kFieldSizes = {kNameFieldSize, kTextFieldSize, kCurveSize,
                                                    kCurveSize,     kCurveSize,     kTrailerSize};

}  // namespace

ScreenCalBytes BuildScreenCalFile(double gamma, std::string_view text) {
    // Zero-filled first, so the unused name and text bytes need no padding step.
    ScreenCalBytes bytes{};
    std::copy(kName.begin(), kName.end(), bytes.begin());
    const std::size_t textLength = std::min(text.size(), kTextFieldSize - 1);
    std::copy_n(text.begin(), textLength, bytes.begin() + kTextOffset);
    const GammaCurve curve = BuildGammaCurve(gamma);
    for (std::size_t copy = 0; copy < kCurveCount; ++copy) {
        std::copy(curve.begin(), curve.end(), bytes.begin() + kCurveOffset + copy * kCurveSize);
    }
    for (std::size_t i = 0; i < std::size(kMatrix); ++i) {
        // Low byte first whatever the host's byte order: 100 is stored as 0x64, 0x00.
        bytes[kTrailerOffset + 2 * i] = static_cast<std::uint8_t>(kMatrix[i] & 0xFF);
        bytes[kTrailerOffset + 2 * i + 1] = static_cast<std::uint8_t>(kMatrix[i] >> 8);
    }
    return bytes;
}

int WriteScreenCalFile(CalFileWriter& writer, double gamma, std::string_view text) {
    const ScreenCalBytes bytes = BuildScreenCalFile(gamma, text);
    if (!writer.Create()) {
        return kScreenCalNotCreated;
    }
    std::size_t offset = 0;
    for (const std::size_t size : kFieldSizes) {
        if (writer.Write(bytes.data() + offset, size) != size) {
            // Remove expects a closed file, so Close comes first.
            writer.Close();
            writer.Remove();
            return kScreenCalShortWrite;
        }
        offset += size;
    }
    writer.Close();
    return kScreenCalWritten;
}

}  // namespace ostrel
