// The pixel format of a page and the ESC setting commands sent before it is scanned.
#include "../channel/control_bytes.h"
#include "../channel/shared_tables.h"
#include "esc_engine.h"
#include "esc_errors.h"
#include "window.h"

namespace tarnwick {

namespace {

struct PixelFormat {
    std::uint8_t colourCode;
    std::uint8_t bitDepth;
    std::uint32_t bytesPerPixel;
    std::uint32_t pixelsPerByte;
};

// Pixel types 0-6, then 7 and 8 each with reduceDepth set and clear.
constexpr PixelFormat kFormats[] = {
    {0x00, 1, 1, 8},  {0x00, 4, 1, 2},  {0x00, 8, 1, 1},  {0x02, 1, 1, 2},
    {0x02, 3, 1, 1},  {0x13, 8, 3, 1},  {0x13, 4, 2, 1},  {0x13, 8, 3, 1},
    {0x13, 16, 6, 1}, {0x00, 8, 1, 1},  {0x00, 16, 2, 1},
};

constexpr std::uint32_t kHighestPixelType = 8;
constexpr std::uint8_t kLineSequenceColour = 0x02;
constexpr std::uint8_t kColourOne = 0x01;
constexpr std::uint8_t kHalftoneThree = 0x03;

// Window limits.
constexpr std::uint32_t kMaxWindowWidth = 0x3F00;
constexpr std::uint32_t kMaxLineBits = 256000;
constexpr std::uint32_t kMaxWindowWidthLevel1 = 4096;
constexpr std::uint32_t kMaxWindowWidthLevel8 = 0x7FF0;
constexpr std::uint32_t kMax16 = 0xFFFF;

bool IsDeepType(std::int32_t pixelType) { return pixelType == 7 || pixelType == 8; }

std::uint8_t DropoutColour(std::uint16_t channel) {
    switch (channel) {
        case 1: return 0x10;
        case 2: return 0x20;
        case 3: return 0x30;
        default: return 0x00;
    }
}

}  // namespace

void EscEngine::SelectFormat() {
    const ScannerRecord& record = Record();
    const std::uint32_t type = record.pixelType;
    if (type > kHighestPixelType) return;  // the previous format stays
    std::uint32_t row = type;
    if (type == 7) row = record.reduceDepth ? 7 : 8;
    if (type == 8) row = record.reduceDepth ? 9 : 10;
    const PixelFormat& format = kFormats[row];
    pixelType_ = static_cast<std::int32_t>(type);
    colourCode_ = format.colourCode;
    bitDepth_ = format.bitDepth;
    bytesPerPixel_ = format.bytesPerPixel;
    pixelsPerByte_ = format.pixelsPerByte;
}

int EscEngine::SendSettings() {
    const ScannerRecord& record = Record();
    if (!RequestStatus()) return 0;
    // A refused setting does not stop the sequence, but the scanner would not scan the page
    // asked for: the caller learns of it from the result.
    int acknowledged = 1;
    if (optionPresent_) acknowledged &= SendEscByte('e', record.areaSelect);
    if (commandLevel_ >= 6 && doubledResolution_ != 2) acknowledged &= SendEscByte('N', record.filmByte);

    std::uint8_t colour = colourCode_;
    if (record.dropoutMode) {
        colour = DropoutColour(record.dropoutChannel);
    } else if (colourCode_ == kLineSequenceColour && record.colourOneFlag == 1) {
        colour = kColourOne;
    }
    acknowledged &= SendEscByte('C', colour);
    acknowledged &= SendEscByte('D', IsDeepType(pixelType_) ? deepSampleBits_ : bitDepth_);
    acknowledged &= SendHalftone();
    acknowledged &= SendTone();
    acknowledged &= SendColourCorrection();
    if (commandLevel_ >= 3) acknowledged &= SendEscByte('K', record.mirror ? 1 : 0);
    if (commandLevel_ >= 2) {
        acknowledged &= SendEscByte('Q', static_cast<std::uint32_t>(record.sharpness / 500));
        acknowledged &= SendEscByte('g', record.commandGByte);
    }
    const std::uint16_t resolution[2] = {record.resolution, record.resolution};
    acknowledged &= SendEscWords('R', resolution, 2);
    const std::uint8_t zoom[2] = {static_cast<std::uint8_t>(record.zoomPercent),
                                  static_cast<std::uint8_t>(record.zoomPercent)};
    acknowledged &= SendEscData('H', 0xFF, zoom, sizeof zoom);
    acknowledged &= SendWindow();
    return acknowledged;
}

int EscEngine::RequestStatus() {
    if (!SendCommand('F', nullptr, 0)) return 0;
    if (!channel_->Read(replyBuffer_, kReplyHeaderSize)) return 0;
    return replyBuffer_[0] == kStx ? 1 : 0;
}

int EscEngine::SendHalftone() {
    const ScannerRecord& record = Record();
    const std::uint8_t code = HalftoneCodeFor(record.halftoneIndex);
    if (commandLevel_ == 4 || commandLevel_ >= 6) {
        const bool three = record.halftoneThreeFlag != 0;
        const int acknowledged = SendEscByte('B', three ? kHalftoneThree : code);
        const std::uint32_t sValue = record.commandSFlag ? (three ? 2 : 1) : 0;
        return acknowledged & SendEscByte('s', sValue);
    }
    if (commandLevel_ == 3 && record.halftoneThreeFlag) return SendEscByte('B', kHalftoneThree);
    return SendEscByte('B', code);
}

int EscEngine::SendTone() {
    const ScannerRecord& record = Record();
    int acknowledged = 1;
    if (commandLevel_ >= 2) {
        if (commandLevel_ == 8 && record.threshold != -1) {
            acknowledged &= SendEscByte('t', static_cast<std::uint16_t>(record.threshold));
        }
        if (record.downloadTone) {
            if (commandLevel_ != 4 && !record.dropoutMode) {
                acknowledged &= SendEscData('z', 'R', record.toneR, sizeof record.toneR);
                acknowledged &= SendEscData('z', 'G', record.toneG, sizeof record.toneG);
                acknowledged &= SendEscData('z', 'B', record.toneB, sizeof record.toneB);
            } else {
                acknowledged &= SendEscData('z', 'M', record.toneR, sizeof record.toneR);
            }
            acknowledged &= SendEscByte('Z', record.gammaForTables);
            return acknowledged;  // the tables replace brightness
        }
    }
    acknowledged &= SendEscByte('Z', GammaCode(record.gammaX100));
    acknowledged &= SendEscByte('L', static_cast<std::uint32_t>(record.brightness / 333));
    return acknowledged;
}

int EscEngine::SendColourCorrection() {
    const ScannerRecord& record = Record();
    if (commandLevel_ == 4 || record.dropoutMode) return 1;
    if (commandLevel_ >= 2 && record.downloadMatrix) {
        const int acknowledged = SendEscData('m', 0xFF, record.colourMatrix, sizeof record.colourMatrix);
        return acknowledged & SendEscByte('M', 1);
    }
    return SendEscByte('M', 0);
}

const EscEngine::Area& EscEngine::SelectedArea() const {
    // Selections past the table mean the option unit, as everywhere else.
    const std::uint8_t select = Record().areaSelect;
    return areaTable_[select <= 2 ? select : 1];
}

int EscEngine::SendWindow() {
    const ScannerRecord& record = Record();
    WindowRequest request{};
    request.widest = WidestWindow(SelectedArea().width, TopResolution(), record.resolution, record.zoomPercent,
                                  doubledResolution_ == 2);
    request.left = xOffset_;
    request.width = imageWidth_;
    request.scannerMirrors = commandLevel_ >= 3 && record.mirror != 0;
    request.mirrorRequested = record.mirror != 0;
    request.mirrorCorrectionOff = record.commandGByte == 1;
    const WindowPlacement placement = PlaceWindow(request);
    padPixels_ = static_cast<std::uint16_t>(placement.padPixels);
    skipLeading_ = placement.skipLeading;

    std::uint32_t width = placement.width;
    bool cut = false;
    if (commandLevel_ == 8) {
        if (placement.x > kMax16 || yOffset_ > kMax16) {
            lastError_ = esc_error::kWindowOrigin;
            return 1;  // the error code tells
        }
        if (width > kMaxWindowWidthLevel8 || imageHeight_ > kMax16) {
            lastError_ = esc_error::kWindowSize;
            return 1;
        }
    } else {
        if (width > kMaxWindowWidth) {
            width = kMaxWindowWidth;
            cut = true;
        }
        if (((bitDepth_ * width) & ~7u) > kMaxLineBits) cut = true;
        if (commandLevel_ == 1 && width > kMaxWindowWidthLevel1) {
            width = kMaxWindowWidthLevel1;
            cut = true;
        }
    }
    const std::uint16_t window[4] = {static_cast<std::uint16_t>(placement.x), static_cast<std::uint16_t>(yOffset_),
                                     static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(imageHeight_)};
    const int acknowledged = SendEscWords('A', window, 4);
    if (cut) lastError_ = esc_error::kWindowCut;
    return acknowledged;
}

int EscEngine::SendEscWords(std::uint8_t letter, const std::uint16_t* words, std::uint32_t count) {
    std::uint8_t bytes[8];
    for (std::uint32_t i = 0; i < count; ++i) StoreLe16(bytes + 2 * i, words[i]);
    return SendEscData(letter, 0xFF, bytes, 2 * count);
}

}  // namespace tarnwick
