// The data blocks of a scan: reading and answering them (ACK, or CAN to cancel), handing
// out their lines, and cancelling a page.
#include <algorithm>
#include <cstring>

#include "channel/control_bytes.h"
#include "esc_engine.h"
#include "ext_status.h"

namespace tarnwick {

namespace {

constexpr std::uint8_t kFinalBlock = 0x20;
constexpr std::uint8_t kPageStarted = 0x40;
constexpr std::uint32_t kShortHeader = 4;  // without block mode: one line per block
constexpr std::uint32_t kBlockHeader = 6;  // block mode: with a line count
constexpr std::uint8_t kAbortedLineFill = 0xFF;

}  // namespace

void EscEngine::StopBlocks() {
    if (blockStream_ == BlockStream::Flowing) blockStream_ = BlockStream::Ended;
    if (blockStream_ == BlockStream::CancelUnsent) blockStream_ = BlockStream::Cancelled;
}

std::uint8_t* EscEngine::TransferBufferEnd() const { return transferBuffer_ + transferBufferSize_ + kTransferSlack; }

EscEngine::LineFetch EscEngine::NextLine() {
    // No page was prepared, or the scanner was closed.
    if (transferBuffer_ == nullptr) return LineFetch{nullptr, TARNWICK_ERROR_FETCH_LINE};
    std::uint8_t* base = transferBuffer_ + kLineDataOffset;
    if (cancelPending_ && LastBlockAcked()) {
        blockLines_ = 0;  // the rest of the current block is dropped
        blockLineIndex_ = 0;
    }
    if (blockLineIndex_ >= blockLines_ && BlocksToCome()) {
        const std::uint32_t error = ReadBlock();
        if (error != TARNWICK_ERROR_NONE) return LineFetch{nullptr, error};
    }
    if (!BlocksToCome() && cancelPending_) {
        // A cancelled page is completed from the buffer's first line, whatever it holds.
        blockLineIndex_ = 0;
    } else if (blockLineIndex_ >= blockLines_) {
        // The scanner ended the page early: there is no line to hand out.
        return LineFetch{nullptr, TARNWICK_ERROR_FETCH_LINE};
    }
    std::uint8_t* line = base;
    if (blockMode_) {
        line += static_cast<std::size_t>(blockLineIndex_++) * page_.rawLineBytes;
    } else {
        blockLineIndex_ = 1;
    }
    return LineFetch{line, TARNWICK_ERROR_NONE};
}

std::uint32_t EscEngine::ReadBlock() {
    // Whatever happens, nothing of the previous block is handed out any more.
    blockLines_ = 0;
    blockLineIndex_ = 0;
    if (!Read(replyBuffer_, blockMode_ ? kBlockHeader : kShortHeader) || replyBuffer_[0] != kStx) {
        return TARNWICK_ERROR_TRANSFER;
    }
    blockStatus_ = replyBuffer_[1];
    page_.rawLineBytes = LoadLe16(replyBuffer_ + 2);
    const std::uint16_t lines = blockMode_ ? LoadLe16(replyBuffer_ + 4) : 1;
    if (lines == 0) return EmptyBlockError();

    const std::uint32_t bytes = std::uint32_t{lines} * page_.rawLineBytes;
    const bool finalBlock = (blockStatus_ & kFinalBlock) != 0;
    if (bytes > transferBufferSize_) return DiscardBlock(bytes, finalBlock);
    if (bytes != 0 && !Read(transferBuffer_ + kLineDataOffset, bytes)) return TARNWICK_ERROR_TRANSFER;
    if (finalBlock) {
        StopBlocks();  // the final block is not answered
    } else if (!AnswerBlock()) {
        return TARNWICK_ERROR_TRANSFER;
    }
    blockLines_ = lines;
    return TARNWICK_ERROR_NONE;
}

int EscEngine::AnswerBlock() {
    if (blockStatus_ & kPageStarted) pageStartPending_ = false;
    if (!cancelPending_) {
        blockStream_ = BlockStream::Flowing;
        return SendControl(kAck);
    }
    blockStream_ = BlockStream::CancelUnsent;
    if (!SendControl(kCan)) return 0;  // a CAN also waits for the scanner's ACK
    blockStream_ = BlockStream::Cancelled;
    return 1;
}

std::uint32_t EscEngine::EmptyBlockError() {
    // A block without lines is the scanner's error report; the option unit says which.
    if (!RequestExtStatus(replyBuffer_, kReplyBufferSize)) return TARNWICK_ERROR_STATUS_REQUEST;
    const ExtStatusView status(replyBuffer_);
    if (optionKind_ == TARNWICK_OPTION_ADF) {
        const std::uint8_t adf = status.Adf();
        if (adf & kUnitErrorBit3) return TARNWICK_ERROR_OPTION_DETAIL_08;
        if (adf & kUnitErrorBit2) return TARNWICK_ERROR_OPTION_DETAIL_04;
        if (adf & kUnitErrorBit1) return TARNWICK_ERROR_OPTION_DETAIL_02;
    } else if (optionKind_ == TARNWICK_OPTION_TPU && (status.Tpu() & kUnitErrorBit1)) {
        return TARNWICK_ERROR_OPTION_DETAIL_02;
    }
    return TARNWICK_ERROR_FETCH_LINE;
}

std::uint32_t EscEngine::DiscardBlock(std::uint32_t bytes, bool finalBlock) {
    // The block does not fit: read it away piece by piece so that the scanner is not left
    // half-way through it, then stop the scan. The page is lost either way.
    std::uint8_t* base = transferBuffer_ + kLineDataOffset;
    std::uint32_t left = bytes;
    while (left > 0) {
        const std::uint32_t piece = std::min(left, transferBufferSize_);
        if (!Read(base, piece)) break;
        left -= piece;
    }
    if (left == 0 && !finalBlock) {
        blockStream_ = BlockStream::Cancelled;
        SendControl(kCan);
    } else {
        StopBlocks();
    }
    return TARNWICK_ERROR_TRANSFER;
}

int EscEngine::FetchLine(RawLine& line) {
    line = RawLine{};
    line.count = static_cast<std::int32_t>(page_.width);
    if (abortRequested_) cancelPending_ = true;
    if (page_.pixelType == TARNWICK_PIXEL_COLOUR_CUBE) return GatherPlanes(line);

    std::uint8_t* raw = NextLine().data;
    if (raw == nullptr) return 0;
    line.plane1 = raw;
    if (page_.pixelType == TARNWICK_PIXEL_BILEVEL) line.count = static_cast<std::int32_t>(page_.rawLineBytes);  // the bi-level routine counts bytes
    // Everything the conversion reads must lie inside the transfer buffer.
    const std::uint64_t rawBytes = RawBytesRead(line);
    if (rawBytes > static_cast<std::uint64_t>(TransferBufferEnd() - raw)) return 0;
    if (abortRequested_) {
        const std::uint64_t fill = std::max<std::uint64_t>(page_.lineBytes, rawBytes);
        std::memset(raw, kAbortedLineFill,
                    static_cast<std::size_t>(std::min<std::uint64_t>(fill, TransferBufferEnd() - raw)));
    }
    return 1;
}

int EscEngine::GatherPlanes(RawLine& line) {
    // Line sequence: the scanner sends a line's planes as three lines, in the order of
    // plane 1, 2 and 3. Each is copied out before the next one may overwrite the buffer.
    if (planeBuffer_ == nullptr) return 0;
    std::uint8_t* planes[3];
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint8_t* raw = NextLine().data;
        if (raw == nullptr) return 0;
        planes[k] = planeBuffer_ + static_cast<std::size_t>(k) * planeBytes_;
        if (abortRequested_) {
            std::memset(planes[k], kAbortedLineFill, planeBytes_);
            continue;
        }
        const std::uint64_t available = std::min<std::uint64_t>(page_.rawLineBytes, TransferBufferEnd() - raw);
        const std::size_t copied = static_cast<std::size_t>(std::min<std::uint64_t>(available, planeBytes_));
        std::memcpy(planes[k], raw, copied);
        std::memset(planes[k] + copied, 0, planeBytes_ - copied);  // a short scanner line ends in black
    }
    line.plane1 = planes[0];
    line.plane2 = planes[1];
    line.plane3 = planes[2];
    return 1;
}

int EscEngine::AbortScan() {
    abortRequested_ = true;
    cancelPending_ = true;
    // Outside a page's line loop the block reader's own finding is the caller's answer: an
    // error block reports the option unit's error bits here.
    const LineFetch next = NextLine();
    if (next.data == nullptr) lastError_ = next.error;
    return next.data != nullptr ? 1 : 0;
}

}  // namespace tarnwick
