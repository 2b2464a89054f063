// The pixel format of a page and the ESC setting commands sent before it is scanned.
#include "channel/control_bytes.h"
#include "engine/pixel_format.h"
#include "engine/shared_tables.h"
#include "esc_engine.h"
#include "window.h"

namespace tarnwick {

namespace {

constexpr std::uint8_t kLineSequenceColour = 0x02;
constexpr std::uint8_t kColourOne = 0x01;
constexpr std::uint8_t kHalftoneThree = 0x03;

// Window limits.
constexpr std::uint32_t kMaxWindowWidth = 0x3F00;
constexpr std::uint32_t kMaxLineBits = 256000;
constexpr std::uint32_t kMaxWindowWidthLevel1 = 4096;
constexpr std::uint32_t kMaxWindowWidthLevel8 = 0x7FF0;
constexpr std::uint32_t kMax16 = 0xFFFF;

}  // namespace

// Has to run before SendSettings, which takes format, origin and size from page_ and not from the
// record.
void EscEngine::TakePageFromRecord() {
    const ScannerRecord& record = Record();
    page_.TakeImageSize(record);
    page_.left = record.imageLeft;
    page_.top = record.imageTop;
    const PixelFormat* format = PixelFormatFor(record.pixelType, record.reduceDepth != 0);
    // Size and origin are already the new ones here; only the pixel format is kept.
    if (format == nullptr) return;  // the previous format stays
    page_.TakeFormat(record.pixelType, *format);
}

// Reports two separate things: whether the stream settings were taken, and a window error. Callers
// have to look at both, since either can be bad while the other is good.
EscEngine::SettingsResult EscEngine::SendSettings() {
    const ScannerRecord& record = Record();
    // A scanner that does not answer is reported through streamTaken alone; the window error stays
    // at none.
    if (!RequestStatus()) return SettingsResult{0, TARNWICK_ERROR_NONE};
    // Two kinds of setting. Those that shape the data stream or pick its source (option area,
    // colour, depth, resolution, zoom, window) must be taken: refused, the scanner would send
    // something other than what the block reader expects. The image-quality settings are sent
    // and their answers not examined: scanners of the older levels refuse the ones they lack
    // and still scan the page.
    int streamTaken = 1;
    // One refusal keeps streamTaken at 0 to the end, yet the remaining commands are still sent. An
    // areaSelect of 0 is sent as well, so a unit selected for an earlier page does not stay
    // selected.
    if (optionPresent_) streamTaken &= SendEscByte('e', record.areaSelect);
    if (commandLevel_ >= 6 && !doubledResolution_) SendEscByte('N', record.filmByte);

    std::uint8_t colour = page_.colourCode;
    // Dropout wins over the page's colour code. The flag replaces code 0x02 only, and only when it
    // is exactly 1.
    if (record.dropoutMode) {
        colour = DropoutColour(record.dropoutChannel);
    } else if (page_.colourCode == kLineSequenceColour && record.colourOneFlag == 1) {
        colour = kColourOne;
    }
    streamTaken &= SendEscByte('C', colour);
    streamTaken &= SendEscByte('D', page_.ScanDepth());
    SendHalftone();
    SendTone();
    SendColourCorrection();
    // The level test must match scannerMirrors in SendWindow, or the window would be placed for a
    // mirroring the scanner was not told to do.
    if (commandLevel_ >= 3) SendEscByte('K', record.mirror ? 1 : 0);
    if (commandLevel_ >= 2) {
        SendEscByte('Q', SharpnessSetting(record));
        SendEscByte('g', record.commandGByte);
    }
    const std::uint16_t resolution[2] = {record.resolution, record.resolution};
    streamTaken &= SendEscWords('R', resolution, 2);
    const std::uint8_t zoom[2] = {static_cast<std::uint8_t>(record.zoomPercent),
                                  static_cast<std::uint8_t>(record.zoomPercent)};
    streamTaken &= SendEscData('H', 0xFF, zoom, sizeof zoom);
    // Also sets padPixels and skipLeading_, which the line conversion reads, so it must run before
    // lines of this page are converted.
    SettingsResult result = SendWindow();
    result.streamTaken &= streamTaken;
    return result;
}

// Overwrites the first four bytes of replyBuffer_, so an earlier reply there must be used up
// before this call.
int EscEngine::RequestStatus() {
    if (!SendCommand('F')) return 0;
    if (!Read(replyBuffer_, kReplyHeaderSize)) return 0;
    return replyBuffer_[0] == kStx ? 1 : 0;
}

void EscEngine::SendHalftone() {
    const ScannerRecord& record = Record();
    const std::uint8_t code = HalftoneCodeFor(record.halftoneIndex);
    // These levels get both commands: 's' is 0 with commandSFlag off, 1 with it on, and 2 if
    // halftoneThreeFlag is set too. Level 3 knows the flag through 'B' alone, and levels 1 and 2
    // ignore it.
    if (commandLevel_ == 4 || commandLevel_ >= 6) {
        const bool three = record.halftoneThreeFlag != 0;
        SendEscByte('B', three ? kHalftoneThree : code);
        SendEscByte('s', record.commandSFlag ? (three ? 2 : 1) : 0);
    } else if (commandLevel_ == 3 && record.halftoneThreeFlag) {
        SendEscByte('B', kHalftoneThree);
    } else {
        SendEscByte('B', code);
    }
}

void EscEngine::SendTone() {
    const ScannerRecord& record = Record();
    if (commandLevel_ >= 2) {
        // A threshold of -1 means that none is set, and nothing is sent.
        if (commandLevel_ == 8 && record.threshold != -1) {
            SendEscByte('t', static_cast<std::uint16_t>(record.threshold));
        }
        if (record.downloadTone) {
            // Three tables go out, one per colour. Level 4 and dropout scans get a single one,
            // taken from toneR.
            if (commandLevel_ != 4 && !record.dropoutMode) {
                SendEscData('z', 'R', record.toneR, sizeof record.toneR);
                SendEscData('z', 'G', record.toneG, sizeof record.toneG);
                SendEscData('z', 'B', record.toneB, sizeof record.toneB);
            } else {
                SendEscData('z', 'M', record.toneR, sizeof record.toneR);
            }
            SendEscByte('Z', record.gammaForTables);
            return;  // the tables replace brightness
        }
    }
    // Reached without downloaded tables, and at level 1 even if downloadTone is set.
    SendEscByte('Z', GammaCode(record.gammaX100));
    SendEscByte('L', BrightnessSetting(record));
}

void EscEngine::SendColourCorrection() {
    const ScannerRecord& record = Record();
    // Neither matrix nor switch is sent here, so the scanner keeps the correction state it had.
    if (commandLevel_ == 4 || record.dropoutMode) return;
    if (commandLevel_ >= 2 && record.downloadMatrix) {
        // The coefficients go out before 'M' turns the correction on. Level 1 gets 'M' 0 even if a
        // matrix is wanted.
        SendEscData('m', 0xFF, record.colourMatrix, sizeof record.colourMatrix);
        SendEscByte('M', 1);
    } else {
        SendEscByte('M', 0);
    }
}

const EscEngine::Area& EscEngine::SelectedArea() const {
    // Selections past the table mean the option unit, as everywhere else.
    const std::uint8_t select = Record().areaSelect;
    // Selection 0 is the main area, 1 and 2 are the option slots, and 5, for example, falls back
    // to slot 1.
    return areaTable_[select <= 2 ? select : 1];
}

// Level 8 refuses a window beyond its limits, while lower levels send a narrowed one and report
// it. The padding and skip flag are stored before these checks, so they change even when no window
// is sent.
EscEngine::SettingsResult EscEngine::SendWindow() {
    const ScannerRecord& record = Record();
    WindowRequest request{};
    request.widest = WidestWindow(SelectedArea().width, TopResolution(), record.resolution, record.zoomPercent,
                                  doubledResolution_);
    request.left = page_.left;
    request.width = page_.width;
    request.scannerMirrors = commandLevel_ >= 3 && record.mirror != 0;
    request.mirrorRequested = record.mirror != 0;
    request.mirrorCorrectionOff = record.commandGByte == 1;
    const WindowPlacement placement = PlaceWindow(request);
    page_.padPixels = static_cast<std::int16_t>(placement.padPixels);
    skipLeading_ = placement.skipLeading;

    std::uint32_t width = placement.width;
    bool cut = false;
    if (commandLevel_ == 8) {
        // Not sent at all: the error says why.
        if (placement.x > kMax16 || page_.top > kMax16) return SettingsResult{1, TARNWICK_ERROR_WINDOW_ORIGIN};
        if (width > kMaxWindowWidthLevel8 || page_.height > kMax16) return SettingsResult{1, TARNWICK_ERROR_WINDOW_SIZE};
    } else {
        // A width of 20000 becomes 16128 here, and at level 1 then 4096 further down.
        if (width > kMaxWindowWidth) {
            width = kMaxWindowWidth;
            cut = true;
        }
        // Compares whole bytes of line data, in bits. At a bitDepth of 24, 10666 pixels give
        // 255984 and pass, while 10667 give 256008 and set the error; the width itself is not
        // changed here.
        if (((page_.bitDepth * width) & ~7u) > kMaxLineBits) cut = true;
        if (commandLevel_ == 1 && width > kMaxWindowWidthLevel1) {
            width = kMaxWindowWidthLevel1;
            cut = true;
        }
    }
    const std::uint16_t window[4] = {static_cast<std::uint16_t>(placement.x), static_cast<std::uint16_t>(page_.top),
                                     static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(page_.height)};
    const int taken = SendEscWords('A', window, 4);
    return SettingsResult{taken, cut ? TARNWICK_ERROR_WINDOW_CUT : TARNWICK_ERROR_NONE};
}

int EscEngine::SendEscWords(std::uint8_t letter, const std::uint16_t* words, std::uint32_t count) {
    // Room for four words, so count must not exceed 4; the window uses all of it. Words travel low
    // byte first: 300 is sent as 0x2C, 0x01.
    std::uint8_t bytes[8];
    for (std::uint32_t i = 0; i < count; ++i) StoreLe16(bytes + 2 * i, words[i]);
    return SendEscData(letter, 0xFF, bytes, 2 * count);
}

}  // namespace tarnwick
