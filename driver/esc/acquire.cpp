// A page: its geometry (InitAcquire), the transfer buffer and scan start, and the loop that
// hands converted lines to the caller (AcquireImage).
#include <algorithm>

#include "engine/layout.h"
#include "engine/page_progress.h"
#include "engine/pixel_format.h"
#include "engine/shared_tables.h"
#include "platform/platform.h"
#include "esc_engine.h"
#include "ext_status.h"

namespace tarnwick {

namespace {

// InitAcquire's suggestion: how many lines (plus slack per line) fit the transfer buffer.
constexpr std::uint32_t kSuggestionBytes = 64270;
constexpr std::uint32_t kColourSlack = 60;
constexpr std::uint32_t kGreySlack = 30;
constexpr std::uint32_t kPackedColourSlack = 32768;  // pixel type 6: largest line accepted
constexpr std::uint32_t kProgressEvery = 10;
constexpr std::uint32_t kMaxLinesPerBlock = 255;
constexpr char kFirstBlockModeDigit = '4';

constexpr std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

}  // namespace

int EscEngine::InitAcquire(std::uint32_t layout, PMProgressCallback callback, AcquireInfo* info) {
    lastError_ = TARNWICK_ERROR_NONE;
    acquireMode_ = layout;
    TakePageFromRecord();

    // No line bytes while no format was ever selected. Layout 1 takes packed 4-bit lines as they come.
    std::uint64_t lineBytes = page_.PackedLineBytes();
    if (!(layout == TARNWICK_LAYOUT_TOP_DOWN_RGB && page_.pixelsPerByte == 2)) lineBytes = RoundedLineBytes(lineBytes);
    if (lineBytes > 0xFFFFFFFFu) {  // no caller buffer holds such a line
        page_.lineBytes = 0;
        lastError_ = TARNWICK_ERROR_WINDOW_CUT;
        info->status = TARNWICK_ACQUIRE_FAILED;
        return 0;
    }
    page_.lineBytes = static_cast<std::uint32_t>(lineBytes);
    if (page_.lineBytes == 0) {
        lastError_ = TARNWICK_ERROR_EMPTY_LINE;
        return 0;
    }

    page_.linesDone = 0;
    page_.FillAcquireInfo(*info);
    progressCallback_ = callback;
    abortRequested_ = false;
    pageStartPending_ = true;

    const std::uint32_t slack = page_.colourCode != 0 ? kColourSlack : kGreySlack;
    std::uint32_t suggestion = 0;
    bool refused = false;
    if (page_.pixelType == TARNWICK_PIXEL_RGB12) {
        suggestion = slack;
        refused = page_.lineBytes > kPackedColourSlack;
    } else {
        suggestion = static_cast<std::uint32_t>(kSuggestionBytes / (std::uint64_t{page_.lineBytes} + slack));
        refused = suggestion == 0;
    }
    if (refused) {
        info->status = TARNWICK_ACQUIRE_FAILED;
        lastError_ = TARNWICK_ERROR_WINDOW_CUT;
    }
    return static_cast<int>(suggestion);
}

int EscEngine::AcquireImage(void* buffer, std::uint32_t length, AcquireInfo* info) {
    lastError_ = TARNWICK_ERROR_NONE;
    if (page_.linesDone == 0 && pageStartPending_) {
        if (!PrepareTransferBuffer(length, *info)) {
            lastError_ = TARNWICK_ERROR_ALLOCATION;
            info->status = TARNWICK_ACQUIRE_FAILED;
            return 0;
        }
        if (!StartScan()) {  // whatever stopped it, the caller learns that the start failed
            lastError_ = TARNWICK_ERROR_DEVICE;
            info->status = TARNWICK_ACQUIRE_FAILED;
            return 0;
        }
    }
    if (!pageStartPending_) page_.linesDone = 0;

    const std::uint32_t fitting = page_.lineBytes != 0 ? (length / page_.lineBytes) & 0xFFFF : 0;
    if (fitting == 0) {
        // Not even one line fits: the scan is cancelled with the next block. A cancel that
        // failed reports why, as AbortScan does.
        info->status = TARNWICK_ACQUIRE_FAILED;
        cancelPending_ = true;
        const LineFetch next = NextLine();
        lastError_ = next.data != nullptr ? std::uint32_t{TARNWICK_ERROR_EMPTY_LINE} : next.error;
        return next.data != nullptr ? 1 : 0;
    }
    const std::uint32_t lines = std::min(fitting, page_.LinesLeft());
    info->linesDelivered = lines;

    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t lastSampleCount = 0;
    for (std::uint32_t i = 0; i < lines; ++i) {
        ReportLineProgress(progressCallback_, kProgressEvery, i, std::uint64_t{page_.linesDone} + i, page_.height);
        const std::uint32_t row = LayoutIsTopDown(acquireMode_) ? i : lines - 1 - i;
        RawLine line;
        if (!FetchLine(line) || !ConvertLine(line, out + static_cast<std::size_t>(row) * page_.lineBytes)) {
            // One code for every cause; the option unit's detail is for GetOptionStatus to tell.
            lastError_ = TARNWICK_ERROR_FETCH_LINE;
            info->status = TARNWICK_ACQUIRE_FAILED;
            return 0;
        }
        lastSampleCount = static_cast<std::uint32_t>(line.count);
    }

    page_.linesDone += lines;
    const std::uint32_t complete = page_.Complete() ? 1 : 0;
    info->pageComplete = complete;
    info->bytesDelivered = page_.bytesPerPixel * lines * lastSampleCount;
    int result = static_cast<int>(complete);
    if (complete && progressCallback_ != nullptr) result = progressCallback_(100);
    info->status = TARNWICK_ACQUIRE_OK;
    return result;
}

int EscEngine::PrepareTransferBuffer(std::uint32_t length, const AcquireInfo& info) {
    ReleaseBuffers();
    if (info.status == TARNWICK_ACQUIRE_LARGE_BUFFER) {
        transferBufferSize_ = kStandardBlockSize;
        if (!AllocateTransferBuffer()) transferBufferSize_ = 0;
    }
    if (transferBuffer_ == nullptr) {
        if (length < kStandardBlockSize) {
            const std::uint64_t size = std::max<std::uint64_t>(length, AlignedLineBytes()) + kLineDataOffset;
            if (size > 0xFFFFFFFFu - kTransferSlack) return 0;
            transferBufferSize_ = static_cast<std::uint32_t>(size);
        } else {
            transferBufferSize_ = std::max(transferBufferSize_, kStandardBlockSize);
        }
        if (!AllocateTransferBuffer()) return 0;
    }
    return page_.pixelType == TARNWICK_PIXEL_COLOUR_CUBE ? AllocatePlaneBuffer() : 1;
}

int EscEngine::AllocateTransferBuffer() {
    transferBuffer_ = static_cast<std::uint8_t*>(
        platform::HeapAllocZeroed(std::size_t{transferBufferSize_} + kTransferSlack));
    return transferBuffer_ != nullptr ? 1 : 0;
}

int EscEngine::AllocatePlaneBuffer() {
    const std::uint64_t planeBytes = CeilDiv(page_.width, 2);  // 4-bit samples
    if (planeBytes * 3 > 0xFFFFFFFFu) return 0;
    planeBuffer_ = static_cast<std::uint8_t*>(platform::HeapAllocZeroed(static_cast<std::size_t>(planeBytes * 3)));
    if (planeBuffer_ == nullptr) return 0;
    planeBytes_ = static_cast<std::uint32_t>(planeBytes);
    return 1;
}

void EscEngine::ReleaseBuffers() {
    platform::HeapRelease(transferBuffer_);
    transferBuffer_ = nullptr;
    platform::HeapRelease(planeBuffer_);
    planeBuffer_ = nullptr;
    planeBytes_ = 0;
}

std::uint32_t EscEngine::ScanBytesPerPixel() const {
    // The deep types arrive as 16-bit samples even when fewer bytes are delivered.
    if (page_.pixelType == TARNWICK_PIXEL_RGB48) return 6;
    if (page_.pixelType == TARNWICK_PIXEL_GRAY16) return 2;
    return page_.bytesPerPixel;
}

std::uint64_t EscEngine::AlignedLineBytes() const {
    if (page_.pixelsPerByte == 0) return 0;
    return CeilDiv(CeilDiv(page_.width, page_.pixelsPerByte), 8) * 8 * ScanBytesPerPixel();
}

int EscEngine::StartScan() {
    blockStream_ = BlockStream::Flowing;
    cancelPending_ = false;
    const SettingsResult settings = SendSettings();
    if (!settings.streamTaken || settings.windowError != TARNWICK_ERROR_NONE) return 0;
    if (!OptionUnitReady()) return 0;
    if (static_cast<signed char>(Record().levelString[1]) >= kFirstBlockModeDigit) {
        blockMode_ = true;
        if (!SendLinesPerBlock()) return 0;
    } else {
        blockMode_ = false;
    }
    // The scanner answers with the first data block, not with ACK. No pause follows: the
    // port's read of that block waits for the scanner, so a fixed wait would only slow pages.
    SendCommand('G');
    blockLines_ = 0;
    blockLineIndex_ = 0;
    return page_.height != 0 ? 1 : 0;
}

bool EscEngine::OptionUnitReady() {
    if (!optionPresent_ || Record().areaSelect < 1) return true;
    if (optionKind_ != TARNWICK_OPTION_ADF && optionKind_ != TARNWICK_OPTION_TPU) return true;
    if (!RequestExtStatus(replyBuffer_, kReplyBufferSize)) return false;
    const ExtStatusView status(replyBuffer_);
    if (optionKind_ == TARNWICK_OPTION_ADF) {
        const std::uint8_t adf = status.Adf();
        // Bit 3 lets the scan go on whatever else is set.
        return (adf & kUnitErrorBit3) || !(adf & (kUnitErrorBit2 | kUnitErrorBit1));
    }
    return !(status.Tpu() & kUnitErrorBit1);
}

int EscEngine::SendLinesPerBlock() {
    const std::uint64_t lineBytes = AlignedLineBytes();
    const std::uint64_t room = transferBufferSize_ > kLineDataOffset ? transferBufferSize_ - kLineDataOffset : 0;
    const std::uint64_t perBlock = lineBytes != 0 ? room / lineBytes : 0;
    if (perBlock < 1) return 0;
    // Without it the scanner's blocks would not have the headers the reader expects.
    return SendEscByte('d', static_cast<std::uint32_t>(std::min<std::uint64_t>(perBlock, kMaxLinesPerBlock)));
}

}  // namespace tarnwick
