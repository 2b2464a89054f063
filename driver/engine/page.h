// The page an engine scans: the window, the pixel format chosen for it, the line sizes and
// how many lines are delivered. Each engine decides when and from what it sets these fields;
// the rules that follow from them alone are here.
#pragma once

#include <cstdint>

#include "pixel_format.h"
#include "tarnwick/record.h"

namespace tarnwick {

struct Page {
    // The window, in pixels at the scan resolution.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    // The line routines' shift: pixels the delivered line has beyond the scanned ones.
    std::int16_t padPixels = 0;

    // The pixel format.
    std::int32_t pixelType = 0;
    std::uint8_t colourCode = 0;  // the colour the scanner is asked for
    std::uint8_t bitDepth = 0;    // bits per delivered sample
    std::uint32_t pixelsPerByte = 0;  // 0 while no format is chosen
    std::uint32_t bytesPerPixel = 0;

    // The lines.
    std::uint32_t rawLineBytes = 0;  // one scanner line in a data block
    std::uint32_t lineBytes = 0;     // one delivered line
    std::uint32_t linesDone = 0;     // delivered lines of the page

    void TakeImageSize(const ScannerRecord& record) {
        width = record.imageWidth;
        height = record.imageHeight;
    }

    void TakeFormat(std::uint32_t type, const PixelFormat& format) {
        pixelType = static_cast<std::int32_t>(type);
        colourCode = format.colourCode;
        bitDepth = format.bitDepth;
        bytesPerPixel = format.bytesPerPixel;
        pixelsPerByte = format.pixelsPerByte;
    }

    void ClearFormat() {
        colourCode = 0;
        bitDepth = 0;
        bytesPerPixel = 0;
        pixelsPerByte = 0;
    }

    // The sample depth the scanner is asked for: the deep types are scanned at kDeepSampleBits.
    std::uint8_t ScanDepth() const {
        return IsDeepType(static_cast<std::uint32_t>(pixelType)) ? kDeepSampleBits : bitDepth;
    }

    // The bytes of a delivered line before any rounding; 0 while no format is chosen.
    std::uint64_t PackedLineBytes() const {
        return pixelsPerByte != 0 ? tarnwick::PackedLineBytes(width, pixelsPerByte, bytesPerPixel) : 0;
    }

    std::uint32_t LinesLeft() const { return height - linesDone; }
    bool Complete() const { return linesDone >= height; }

    void FillAcquireInfo(AcquireInfo& info) const { tarnwick::FillAcquireInfo(info, lineBytes, width, height); }
};

}  // namespace tarnwick
