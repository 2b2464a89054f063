// A page from InitAcquire to its last line: the block buffer, FS 'G' and its start reply,
// the data blocks with their ACK or CAN, and the lines cut from them.
#include <algorithm>

#include "channel/control_bytes.h"
#include "engine/layout.h"
#include "engine/page_progress.h"
#include "engine/pixel_format.h"
#include "engine/shared_tables.h"
#include "fs_engine.h"
#include "platform/platform.h"
#include "window.h"

namespace tarnwick {

namespace {

// ScanStartReply offsets.
constexpr std::uint32_t kFullBlockBytes = 2;
constexpr std::uint32_t kFullBlocks = 6;
constexpr std::uint32_t kLastBlockBytes = 10;

constexpr std::uint8_t kStartRefused = 0x80;
constexpr std::uint8_t kBlockError = 0x80;  // in the status byte behind each block
constexpr std::uint32_t kBlockSlack = 16;   // allocated beyond the usable block size
constexpr std::uint32_t kWidestAlignment = 15;
constexpr std::uint32_t kProgressEvery = 5;
constexpr std::uint32_t kMostLinesPerCall = 0xFFFF;

}  // namespace

int FsEngine::InitAcquire(std::uint32_t mode, PMProgressCallback callback, AcquireInfo* info) {
    const ScannerRecord& record = Record();
    pageReady_ = false;
    page_.TakeImageSize(record);
    acquireMode_ = mode;
    swapOrder_ = LayoutSwapsComponents(mode);
    if (!SetupFormat()) {
        // A pixel type without a format of this engine: no line size to work with.
        lastError_ = TARNWICK_ERROR_DEVICE;
        info->status = TARNWICK_ACQUIRE_FAILED;
        return 0;
    }
    std::uint64_t lineBytes = page_.PackedLineBytes();
    if (mode != TARNWICK_LAYOUT_BOTTOM_UP_UNROUNDED) lineBytes = RoundedLineBytes(lineBytes);
    if (lineBytes == 0) {
        lastError_ = TARNWICK_ERROR_EMPTY_LINE;
        info->status = TARNWICK_ACQUIRE_FAILED;
        return 0;
    }
    page_.lineBytes = static_cast<std::uint32_t>(lineBytes);
    page_.linesDone = 0;
    blocksRead_ = 0;
    blockLines_ = 0;
    blockLine_ = 0;
    abortRequested_ = false;
    transfer_ = Transfer::NotStarted;
    page_.FillAcquireInfo(*info);
    progressCallback_ = callback;
    if (page_.width > fs::kMaxScanWidth) {
        info->status = TARNWICK_ACQUIRE_FAILED;
        lastError_ = TARNWICK_ERROR_WINDOW_SIZE;
    } else if (lineBytes > kStandardBlockSize) {
        info->status = TARNWICK_ACQUIRE_FAILED;
        lastError_ = TARNWICK_ERROR_WINDOW_CUT;
    } else {
        pageReady_ = true;
    }
    return 0;
}

int FsEngine::AcquireImage(void* buffer, std::uint32_t length, AcquireInfo* info) {
    lastError_ = TARNWICK_ERROR_NONE;
    if (!pageReady_) {
        // No accepted InitAcquire for this page: there is no line size to fill the buffer with.
        lastError_ = TARNWICK_ERROR_EMPTY_LINE;
        info->status = TARNWICK_ACQUIRE_FAILED;
        return 0;
    }
    const std::uint32_t lines = std::min(length / page_.lineBytes, kMostLinesPerCall);
    if (lines == 0) {
        // The code a caller gets for a buffer shorter than a line, from either engine.
        lastError_ = TARNWICK_ERROR_EMPTY_LINE;
        info->status = TARNWICK_ACQUIRE_FAILED;
        return 0;
    }
    if (transfer_ == Transfer::NotStarted) {
        if (!PrepareBlockBuffer(length, info->status == TARNWICK_ACQUIRE_LARGE_BUFFER)) {
            info->status = TARNWICK_ACQUIRE_FAILED;
            return 0;
        }
        if (!SendScanSettings()) {
            lastError_ = TARNWICK_ERROR_DEVICE;
            info->status = TARNWICK_ACQUIRE_FAILED;
            return 0;
        }
        if (!StartScan()) {
            const int code = GetOptionStatus(nullptr, Record().optionKind);
            lastError_ = code != TARNWICK_ERROR_NONE ? code : TARNWICK_ERROR_DEVICE;
            info->status = TARNWICK_ACQUIRE_FAILED;
            return 0;
        }
        transfer_ = Transfer::Receiving;
    }

    const std::uint32_t count = std::min(lines, page_.LinesLeft());
    info->linesDelivered = count;
    auto* destination = static_cast<std::uint8_t*>(buffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        ReportLineProgress(progressCallback_, kProgressEvery, i, page_.linesDone, page_.height);
        const std::uint32_t slot = LayoutIsTopDown(acquireMode_) ? i : count - 1 - i;
        if (!NextRawLine()) {
            info->status = TARNWICK_ACQUIRE_FAILED;
            return 0;
        }
        ConvertLine(destination + static_cast<std::size_t>(slot) * page_.lineBytes);
        ++page_.linesDone;
    }
    const bool complete = page_.Complete();
    info->pageComplete = complete ? 1 : 0;
    info->bytesDelivered = page_.lineBytes * count;
    if (complete && TransferHoldsMoreLines()) {
        // The scanner sent more than the page: the rest is cancelled so the next page starts clean.
        DrainTransfer();
        lastError_ = TARNWICK_ERROR_TRANSFER;
    }
    if (complete && progressCallback_ != nullptr) progressCallback_(100);
    info->status = TARNWICK_ACQUIRE_OK;
    return 0;
}

int FsEngine::AbortScan() {
    if (transfer_ == Transfer::NotStarted) return 1;  // no scan under way: nothing to drain
    return DrainTransfer();
}

bool FsEngine::PrepareBlockBuffer(std::uint32_t length, bool standardSize) {
    ReleaseBlockBuffer();
    if (standardSize) {
        blockBufferSize_ = kStandardBlockSize;
        blockBuffer_ = static_cast<std::uint8_t*>(platform::HeapAllocZeroed(kStandardBlockSize + kBlockSlack));
        if (blockBuffer_ == nullptr) blockBufferSize_ = 0;
    }
    if (blockBuffer_ != nullptr) return true;
    if (length < kStandardBlockSize) {
        // Room for at least one line of the widest window the alignment can make of the page.
        blockBufferSize_ = std::max(length, BlockUnitBytes(page_.width + kWidestAlignment)) + 1;
    } else if (blockBufferSize_ < kStandardBlockSize) {
        blockBufferSize_ = kStandardBlockSize;
    }
    blockBuffer_ = static_cast<std::uint8_t*>(platform::HeapAllocZeroed(blockBufferSize_ + kBlockSlack));
    return blockBuffer_ != nullptr;
}

void FsEngine::ReleaseBlockBuffer() {
    if (blockBuffer_ == nullptr) return;
    platform::HeapRelease(blockBuffer_);
    blockBuffer_ = nullptr;
}

int FsEngine::StartScan() {
    if (!SendFsCommand('G')) return 0;
    if (!Read(startReply_.data(), kStartReplySize)) return 0;
    return startReply_[0] == kStx && (startReply_[1] & kStartRefused) == 0;
}

int FsEngine::NextRawLine() {
    while (blockLine_ == blockLines_) {
        if (transfer_ == Transfer::Ended) {
            lastError_ = TARNWICK_ERROR_TRANSFER;  // the scanner's data ended before the page
            return 0;
        }
        if (!ReadBlock()) return 0;
    }
    rawLine_.plane1 = blockBuffer_ + static_cast<std::size_t>(blockLine_) * page_.rawLineBytes;
    ++blockLine_;
    // A bi-level line counts bytes; never more than the delivered line holds.
    rawLine_.count = static_cast<std::int32_t>(page_.pixelType == TARNWICK_PIXEL_BILEVEL ? std::min(page_.rawLineBytes, page_.lineBytes)
                                                               : page_.width);
    return 1;
}

int FsEngine::ReadBlock() {
    const bool last = blocksRead_ >= LoadLe32(&startReply_[kFullBlocks]);
    const std::uint32_t bytes = LoadLe32(&startReply_[last ? kLastBlockBytes : kFullBlockBytes]);
    if (bytes > blockBufferSize_ || !Read(blockBuffer_, bytes + 1)) {
        lastError_ = TARNWICK_ERROR_TRANSFER;
        return 0;
    }
    if (blockBuffer_[bytes] & kBlockError) {
        const int code = GetOptionStatus(nullptr, Record().optionKind);
        lastError_ = code == TARNWICK_ERROR_DEVICE ? TARNWICK_ERROR_TRANSFER : code;
        return 0;
    }
    if (!last) {
        // CAN ends the transfer; the scanner acknowledges it.
        if (!SendControl(abortRequested_ ? kCan : kAck)) {
            lastError_ = TARNWICK_ERROR_TRANSFER;
            return 0;
        }
        if (abortRequested_) transfer_ = Transfer::Ended;
    } else {
        transfer_ = Transfer::Ended;  // the last block is not acknowledged
    }
    ++blocksRead_;
    blockLines_ = bytes / page_.rawLineBytes;
    blockLine_ = 0;
    return 1;
}

int FsEngine::DrainTransfer() {
    abortRequested_ = true;
    // No line of a cancelled page is handed out any more, read before or now.
    blockLine_ = blockLines_;
    while (transfer_ != Transfer::Ended) {
        if (!ReadBlock()) return 0;
        blockLine_ = blockLines_;
    }
    return 1;
}

bool FsEngine::TransferHoldsMoreLines() const {
    if (blockLine_ != blockLines_) return true;
    if (transfer_ == Transfer::Ended) return false;
    const bool fullBlocksLeft =
        blocksRead_ < LoadLe32(&startReply_[kFullBlocks]) && LoadLe32(&startReply_[kFullBlockBytes]) != 0;
    return fullBlocksLeft || LoadLe32(&startReply_[kLastBlockBytes]) != 0;
}

void FsEngine::ConvertLine(std::uint8_t* destination) const {
    const ScannerRecord& record = Record();
    // Types 7 and 8 deliver what their format promised at InitAcquire: 8-bit samples when
    // the format chose a depth of 8.
    const bool reduce = page_.bitDepth == 8;
    // The scanner never sends pixels ahead of the window, so a shift always pads (skip 0).
    switch (page_.pixelType) {
        case TARNWICK_PIXEL_BILEVEL: CopyLineBilevel(rawLine_, destination, page_.padPixels, record.invertBilevel); break;
        case TARNWICK_PIXEL_GRAY8:
            if (record.reduceDepth) {
                MapLineGray8(rawLine_, destination, page_.padPixels);
            } else {
                CopyLineGray8(rawLine_, destination, page_.padPixels, 0);
            }
            break;
        case TARNWICK_PIXEL_RGB24: CopyLineRgb24(rawLine_, destination, 0, page_.padPixels); break;
        case TARNWICK_PIXEL_RGB12: UnpackLine12(rawLine_, destination, page_.padPixels); break;
        case TARNWICK_PIXEL_RGB48: CopyLineRgb48(rawLine_, destination, swapOrder_ ? 1 : 0, page_.padPixels, reduce ? 1 : 0); break;
        case TARNWICK_PIXEL_GRAY16:
            if (reduce) {
                CopyLineGray16To8(rawLine_, destination, page_.padPixels, 0);
            } else {
                CopyLineGray16(rawLine_, destination, page_.padPixels, 0);
            }
            break;
        default: break;
    }
}

}  // namespace tarnwick
