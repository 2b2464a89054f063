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
    if (format == nullptr || !format->onFs) {
        // No format: nothing of an earlier page's format may be used for this one.
        page_.pixelType = static_cast<std::int32_t>(record.pixelType);
        page_.ClearFormat();
        rawBitsPerPixel_ = 0;
        return false;
    }
    page_.TakeFormat(record.pixelType, *format);
    if (page_.pixelType == TARNWICK_PIXEL_RGB24 && swapOrder_) page_.colourCode = kSwappedRgbColour;
    rawBitsPerPixel_ = format->rawBitsPerPixel;
    return true;
}

std::uint32_t FsEngine::DepthSent() const {
    return page_.ScanDepth();
}

std::uint32_t FsEngine::RawBytesFor(std::uint32_t pixels) const {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(pixels) * rawBitsPerPixel_ + 7) / 8);
}

// The room one line takes in a block, counted generously: whole groups of eight units.
std::uint32_t FsEngine::BlockUnitBytes(std::uint32_t pixels) const {
    const std::uint32_t units = (pixels / page_.pixelsPerByte + 7) / 8 * 8;
    return RawBytesFor(units * page_.pixelsPerByte);
}

int FsEngine::SendScanSettings() {
    const ScannerRecord& record = Record();
    if (!HasFormat() || BasicResolution() == 0) return 0;
    std::uint8_t* block = params_.data();

    const auto option = static_cast<std::uint8_t>(fs::OptionControlValue(record, record.areaSelect));
    block[kOptionControl] = option;
    block[kFilm] = option != 0 ? record.filmByte : 0;
    block[kColourCode] = record.dropoutMode ? DropoutColour(record.dropoutChannel) : page_.colourCode;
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
    page_.left = PercentOf(record.areaLeft, dpi);
    page_.top = PercentOf(record.areaTop, dpi);
    record.imageLeft = page_.left;
    record.imageTop = page_.top;

    // Every selection of the option unit scans its area (entries 1 and 2 are the same).
    const Area& area = areas_[record.areaSelect == 0 ? 0 : 1];
    const std::uint32_t basicResolution = BasicResolution();
    if (page_.width > fs::kMaxScanWidth) return false;
    const fs::ScanWindow window =
        fs::PlaceWindow(page_.left, page_.width, area.width * dpi / basicResolution, DepthSent(), record.mirror != 0);
    // A window with nothing left inside the area would make lines of no bytes.
    if (window.width == 0) return false;
    const std::uint32_t areaHeight = area.height * dpi / basicResolution;
    std::uint32_t height = page_.height;
    if (static_cast<std::uint64_t>(page_.top) + page_.height > areaHeight) {
        height = areaHeight > page_.top ? areaHeight - page_.top : 0;
    }
    if (height == 0) return false;
    page_.padPixels = window.padPixels;
    StoreLe32(block + kLeft, window.left);
    StoreLe32(block + kTop, page_.top);
    StoreLe32(block + kWidth, window.width);
    StoreLe32(block + kHeight, height);

    page_.rawLineBytes = RawBytesFor(window.width);
    std::uint32_t linesPerBlock = blockBufferSize_ > 0 ? (blockBufferSize_ - 1) / BlockUnitBytes(window.width) : 0;
    if (linesPerBlock > kMaxLinesPerBlock) linesPerBlock = kMaxLinesPerBlock;
    if (linesPerBlock == 0) return false;
    block[kLinesPerBlock] = static_cast<std::uint8_t>(linesPerBlock);
    return true;
}

}  // namespace tarnwick
