// The data format of a page and the settings sent before it: tone curves, colour matrix and
// the 64-byte parameter block after FS 'W'.
#include "channel/control_bytes.h"
#include "engine/pixel_format.h"
#include "engine/shared_tables.h"
#include "fs_engine.h"
#include "option_control.h"
#include "window.h"

namespace tarnwick {

namespace {

// ScanParamBlock offsets.
constexpr std::uint32_t kResolution = 0;
constexpr std::uint32_t kOtherResolution = 4;
constexpr std::uint32_t kLeft = 8;
constexpr std::uint32_t kTop = 12;
constexpr std::uint32_t kWidth = 16;
constexpr std::uint32_t kHeight = 20;
constexpr std::uint32_t kColourCode = 24;
constexpr std::uint32_t kDepth = 25;
constexpr std::uint32_t kOptionControl = 26;
constexpr std::uint32_t kCommandG = 27;
constexpr std::uint32_t kLinesPerBlock = 28;
constexpr std::uint32_t kGamma = 29;
constexpr std::uint32_t kBrightness = 30;
constexpr std::uint32_t kColourCorrection = 31;
constexpr std::uint32_t kHalftone = 32;
constexpr std::uint32_t kThreshold = 33;
constexpr std::uint32_t kHalftoneMode = 34;
constexpr std::uint32_t kSharpness = 35;
constexpr std::uint32_t kMirror = 36;
constexpr std::uint32_t kFilm = 37;

constexpr std::uint32_t kMaxLinesPerBlock = 255;
constexpr std::uint8_t kThresholdForHalftoneMode = 110;
// Pixel type 5 with the components swapped asks the scanner for B, G, R.
constexpr std::uint8_t kSwappedRgbColour = 0x23;

}  // namespace

bool FsEngine::SetupFormat() {
    const ScannerRecord& record = Record();
    const PixelFormat* format = PixelFormatFor(record.pixelType, record.reduceDepth != 0);
    pixelType_ = static_cast<int>(record.pixelType);
    if (format == nullptr || !format->onFs) {
        // No format: nothing of an earlier page's format may be used for this one.
        bitDepth_ = 0;
        colourCode_ = 0;
        bytesPerPixel_ = 0;
        pixelsPerByte_ = 0;
        rawBitsPerPixel_ = 0;
        return false;
    }
    bitDepth_ = format->bitDepth;
    colourCode_ = pixelType_ == TARNWICK_PIXEL_RGB24 && swapOrder_ ? kSwappedRgbColour : format->colourCode;
    bytesPerPixel_ = format->bytesPerPixel;
    pixelsPerByte_ = format->pixelsPerByte;
    rawBitsPerPixel_ = format->rawBitsPerPixel;
    return true;
}

std::uint32_t FsEngine::DepthSent() const {
    return IsDeepType(static_cast<std::uint32_t>(pixelType_)) ? kDeepSampleBits : bitDepth_;
}

std::uint32_t FsEngine::RawBytesFor(std::uint32_t pixels) const {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(pixels) * rawBitsPerPixel_ + 7) / 8);
}

// The room one line takes in a block, counted generously: whole groups of eight units.
std::uint32_t FsEngine::BlockUnitBytes(std::uint32_t pixels) const {
    const std::uint32_t units = (pixels / pixelsPerByte_ + 7) / 8 * 8;
    return RawBytesFor(units * pixelsPerByte_);
}

int FsEngine::SendScanSettings() {
    const ScannerRecord& record = Record();
    if (!HasFormat() || BasicResolution() == 0) return 0;
    std::uint8_t* block = params_.data();

    const auto option = static_cast<std::uint8_t>(fs::OptionControlValue(record, record.areaSelect));
    block[kOptionControl] = option;
    block[kFilm] = option != 0 ? record.filmByte : 0;
    block[kColourCode] = record.dropoutMode ? DropoutColour(record.dropoutChannel) : colourCode_;
    block[kDepth] = static_cast<std::uint8_t>(DepthSent());

    const bool sFlag = record.commandSFlag != 0;
    if (record.halftoneThreeFlag) {
        block[kHalftone] = 3;
        block[kHalftoneMode] = sFlag ? 2 : 0;
    } else {
        block[kHalftone] = HalftoneCodeFor(record.halftoneIndex);
        block[kHalftoneMode] = sFlag ? 1 : 0;
    }
    if (record.threshold != -1) {
        block[kThreshold] = static_cast<std::uint8_t>(record.threshold);
    } else if (record.gammaForTables == 4 && sFlag) {
        block[kThreshold] = kThresholdForHalftoneMode;
    }

    if (!SendToneAndColour()) return 0;
    block[kMirror] = record.mirror ? 1 : 0;
    block[kSharpness] = SharpnessSetting(record);
    block[kCommandG] = static_cast<std::uint8_t>(record.commandGByte);
    if (!SetWindow()) return 0;

    if (!SendFsCommand('W', block, kParamBlockSize)) return 0;
    return WaitAck();
}

// Tone curves and colour matrix, when the record asks for them, with the block bytes that
// depend on them (gamma, brightness, colour correction).
int FsEngine::SendToneAndColour() {
    const ScannerRecord& record = Record();
    std::uint8_t* block = params_.data();
    if (record.downloadTone) {
        if (record.dropoutMode) {
            if (!SendEscData('z', 'M', record.toneR, 256)) return 0;
        } else if (!SendEscData('z', 'R', record.toneR, 256) || !SendEscData('z', 'G', record.toneG, 256) ||
                   !SendEscData('z', 'B', record.toneB, 256)) {
            return 0;
        }
        block[kGamma] = static_cast<std::uint8_t>(record.gammaForTables);
    } else {
        block[kGamma] = GammaCode(record.gammaX100);
        block[kBrightness] = BrightnessSetting(record);
    }
    if (record.dropoutMode) return 1;  // one channel: no colour correction
    if (record.downloadMatrix) {
        if (!SendEscData('m', 0xFF, record.colourMatrix, 9)) return 0;
        block[kColourCorrection] = 1;
    } else {
        block[kColourCorrection] = 0;
    }
    return 1;
}

// The resolution and the window the scanner scans, and what follows from them: the padding,
// the bytes of a line in a block and the lines in a block. False when no line can be scanned.
bool FsEngine::SetWindow() {
    ScannerRecord& record = Record();
    std::uint8_t* block = params_.data();
    const std::uint32_t dpi = PercentOf(record.resolution, record.zoomPercent);
    StoreLe32(block + kResolution, dpi);
    StoreLe32(block + kOtherResolution, dpi);
    xOffset_ = PercentOf(record.areaLeft, dpi);
    yOffset_ = PercentOf(record.areaTop, dpi);
    record.imageLeft = xOffset_;
    record.imageTop = yOffset_;

    // Every selection of the option unit scans its area (entries 1 and 2 are the same).
    const Area& area = areas_[record.areaSelect == 0 ? 0 : 1];
    const std::uint32_t basicResolution = BasicResolution();
    if (imageWidth_ > fs::kMaxScanWidth) return false;
    const fs::ScanWindow window =
        fs::PlaceWindow(xOffset_, imageWidth_, area.width * dpi / basicResolution, DepthSent(), record.mirror != 0);
    // A window with nothing left inside the area would make lines of no bytes.
    if (window.width == 0) return false;
    const std::uint32_t areaHeight = area.height * dpi / basicResolution;
    std::uint32_t height = imageHeight_;
    if (static_cast<std::uint64_t>(yOffset_) + imageHeight_ > areaHeight) {
        height = areaHeight > yOffset_ ? areaHeight - yOffset_ : 0;
    }
    if (height == 0) return false;
    padPixels_ = window.padPixels;
    StoreLe32(block + kLeft, window.left);
    StoreLe32(block + kTop, yOffset_);
    StoreLe32(block + kWidth, window.width);
    StoreLe32(block + kHeight, height);

    rawBytesPerLine_ = RawBytesFor(window.width);
    std::uint32_t linesPerBlock = blockBufferSize_ > 0 ? (blockBufferSize_ - 1) / BlockUnitBytes(window.width) : 0;
    if (linesPerBlock > kMaxLinesPerBlock) linesPerBlock = kMaxLinesPerBlock;
    if (linesPerBlock == 0) return false;
    block[kLinesPerBlock] = static_cast<std::uint8_t>(linesPerBlock);
    return true;
}

}  // namespace tarnwick
