// Image transfer after a scan start: ESC data blocks behind BlockHeaders, or the FS start reply
// followed by data blocks that each end in a status byte. A block is a copy out of the prepared
// lines (prepared_lines.h).
#include <algorithm>
#include <cstring>

#include "device.h"
#include "wire.h"

namespace tessport_sim {

namespace {

constexpr std::uint8_t kFinalBlock = 0x20;
constexpr std::uint8_t kBlockError = 0x80;
constexpr std::uint32_t kMaxEscLineBytes = 0xFFFF;  // BlockHeader field width

bool IsLineSequence(std::uint8_t colourCode) { return colourCode == 0x01 || colourCode == 0x02; }

}  // namespace

// Ends the previous transfer first, so a refused start leaves active false, which StartFsScan
// relies on. The ESC width check comes before the sheet is taken: a line of 65536 bytes would read
// as 0 in the 16-bit header field, and its refusal must not use up a sheet.
bool Device::PrepareTransfer(bool fs) {
    EndTransfer();
    auto renderer = std::make_unique<ScanRenderer>(*source_, CurrentScanSettings());
    if (!fs && renderer->BytesPerLine() > kMaxEscLineBytes) return false;
    if (!TakeSheetForScan()) return false;  // the feeder is empty
    Transfer& t = transfer_;
    lines_.BeginPage(std::move(renderer));
    t.fs = fs;
    t.bytesPerLine = lines_.BytesPerLine();
    t.lineCount = lines_.LineCount();
    t.pageBytes = static_cast<std::uint64_t>(t.bytesPerLine) * t.lineCount;
    t.sentBytes = 0;
    t.blocksSent = 0;
    t.active = true;
    return true;
}

void Device::StartEscScan() {
    if (!PrepareTransfer(false)) {
        // Refused: one final header that announces no data.
        const bool blockMode = settings_.escLinesPerBlock != 0;
        std::uint8_t header[6] = {kStx, static_cast<std::uint8_t>(kBlockError | kFinalBlock), 0, 0, 0, 0};
        // With both bits set the status byte is 0xA0. The header length comes from settings_
        // because a refused start has not updated transfer_.blockMode.
        Emit(header, blockMode ? 6 : 4);
        EndTransfer();
        return;
    }
    Transfer& t = transfer_;
    t.blockMode = settings_.escLinesPerBlock != 0;
    // Rounds down to a multiple of three, so 8 lines become 6, while 1 or 2 stay as they are.
    t.linesPerBlock = t.blockMode ? settings_.escLinesPerBlock : 1;
    // Keep the three colour lines of an image line in one block when the block can hold them.
    if (IsLineSequence(settings_.colourCode) && t.linesPerBlock >= 3) t.linesPerBlock -= t.linesPerBlock % 3;
    SendEscBlock();
}

void Device::SendEscBlock() {
    Transfer& t = transfer_;
    if (!t.active) return;
    // Counted up before use, so the first block is number 1 and a profile value of 0 does not
    // select it.
    const std::uint32_t number = ++t.blocksSent;
    // Exact, because ESC blocks are made of whole lines only.
    const std::uint32_t sentLines = static_cast<std::uint32_t>(t.sentBytes / t.bytesPerLine);
    std::uint8_t header[6] = {kStx, 0, 0, 0, 0, 0};
    const std::size_t headerSize = t.blockMode ? 6 : 4;
    if (number == profile_.zeroBlock) {
        // A block without lines reports an error; the page ends with it.
        Emit(header, headerSize);
        FinishBlock(true);
        return;
    }
    std::uint32_t lines = 1;
    if (t.blockMode) {
        lines = profile_.blockLines != 0 ? profile_.blockLines : std::min(t.linesPerBlock, t.lineCount - sentLines);
    }
    const bool last = static_cast<std::uint64_t>(sentLines) + lines >= t.lineCount;
    const bool error = number == profile_.errorBlock;
    header[1] = static_cast<std::uint8_t>((last ? kFinalBlock : 0) | (error ? kBlockError : 0));
    StoreLe16(header + 2, t.bytesPerLine);
    // Outside block mode only the first four header bytes are emitted, so this count is not sent
    // and a block is one line.
    StoreLe16(header + 4, lines);
    Emit(header, headerSize);
    AppendPageBytes(t.sentBytes, static_cast<std::uint64_t>(lines) * t.bytesPerLine);
    t.sentBytes += static_cast<std::uint64_t>(lines) * t.bytesPerLine;
    FinishBlock(last || error);
}

// Sends the 14-byte reply and, unless its error bit is set, the first block straight after it. A
// refused start leaves the three sizes in the reply at zero.
void Device::StartFsScan() {
    std::uint8_t reply[14] = {kStx, profile_.replyStatus};
    if (!PrepareTransfer(true)) reply[1] |= kBlockError;
    Transfer& t = transfer_;
    if (t.active) {
        t.fullBlockBytes = profile_.fsBlockBytes != 0
                               ? profile_.fsBlockBytes
                               : static_cast<std::uint64_t>(settings_.fsLinesPerBlock) * t.bytesPerLine;
        // Rounds up to the number of blocks and sets the last one apart. A page of 1000 bytes in
        // blocks of 300 gives 3 full blocks and a last one of 100; a page of 900 gives 2 and a
        // last one of 300, not an empty one.
        t.fullBlocks = (t.pageBytes + t.fullBlockBytes - 1) / t.fullBlockBytes - 1;
        t.lastBlockBytes = t.pageBytes - t.fullBlocks * t.fullBlockBytes;
        StoreLe32(reply + 2, static_cast<std::uint32_t>(t.fullBlockBytes));
        StoreLe32(reply + 6, static_cast<std::uint32_t>(t.fullBlocks));
        StoreLe32(reply + 10, static_cast<std::uint32_t>(t.lastBlockBytes));
    }
    Emit(reply, sizeof reply);
    // Tests the reply rather than the result of PrepareTransfer, so a profile status that carries
    // the error bit also ends the transfer before any data.
    if (reply[1] & kBlockError) {
        EndTransfer();
        return;
    }
    SendFsBlock();
}

void Device::SendFsBlock() {
    Transfer& t = transfer_;
    if (!t.active) return;
    const std::uint32_t number = ++t.blocksSent;
    // With 3 full blocks, numbers 1 to 3 are full and number 4 is the last.
    const bool last = number > t.fullBlocks;
    std::uint64_t bytes = last ? t.lastBlockBytes : t.fullBlockBytes;
    if (number == profile_.zeroBlock) bytes = 0;
    AppendPageBytes(t.sentBytes, bytes);
    t.sentBytes += bytes;
    const bool error = number == profile_.errorBlock;
    // The status byte follows the data, so a block marked as an error still carries all its bytes,
    // and an emptied one is this byte alone.
    EmitByte(error ? kBlockError : 0x00);
    FinishBlock(last || error || bytes == 0);
}

void Device::FinishBlock(bool lastOfPage) {
    // The extra zero bytes belong to the block: the disconnect position is taken after them, at
    // the end of the output so far.
    out_.resize(out_.size() + profile_.blockExtraBytes, 0);
    if (transfer_.blocksSent == profile_.disconnectAfterBlocks) disconnectAt_ = out_.size();
    if (lastOfPage) {
        EndTransfer();
    } else {
        transfer_.awaitingReply = true;
    }
}

void Device::AppendPageBytes(std::uint64_t start, std::uint64_t count) {
    Transfer& t = transfer_;
    std::size_t at = out_.size();
    // Grows the output once, before data() is taken in the loop, since resizing can move the
    // buffer. A count of 0 adds nothing and skips the loop.
    out_.resize(at + count);
    while (count > 0) {
        // Past the end of the page the lines start over (a block longer than the page).
        const std::uint64_t offset = start % t.pageBytes;
        const std::uint32_t line = static_cast<std::uint32_t>(offset / t.bytesPerLine);
        const std::uint32_t within = static_cast<std::uint32_t>(offset % t.bytesPerLine);
        // Copies at most to the end of the current line, as each line is fetched by its own Line()
        // call.
        const std::uint32_t take = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, t.bytesPerLine - within));
        std::memcpy(out_.data() + at, lines_.Line(line) + within, take);
        at += take;
        start += take;
        count -= take;
    }
}

// Clears only the two flags; sizes and counters keep their values until the next PrepareTransfer.
void Device::EndTransfer() {
    transfer_.active = false;
    transfer_.awaitingReply = false;
}

}  // namespace tessport_sim
