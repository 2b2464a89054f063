/*
 * Plays the scanner's end of the wire: a state machine that consumes the host's bytes and queues
 * the answers. Write feeds bytes in, either one at a time as commands or as one whole block of
 * parameters, depending on `input_`; answers collect in `out_` and Read takes them from `outPos_`
 * on. A setting takes two exchanges: the command letter is acknowledged first, then its parameters
 * follow in a separate write and are acknowledged or refused. Blocks of a transfer go out one per
 * ACK. The profile decides which commands exist, which calls fail and when the link drops.
 */
#include "device.h"

#include <algorithm>
#include <cstring>

#include "wire.h"

namespace tessport_sim {

namespace {

// Parameter bytes that follow the ACK of an ESC setting command; 0 = the command has none.
std::uint32_t EscParameterLength(std::uint8_t letter) {
    // HandleParameters compares these lengths with the size of the write exactly, so a letter with
    // a wrong length here would have its parameters refused.
    switch (letter) {
        case 'z': return 257;
        case 'm': return 9;
        case 'A': return 8;
        case 'R': return 4;
        case 'H': return 2;
        case 'C': case 'D': case 'B': case 's': case 't': case 'Z': case 'L': case 'M': case 'K':
        case 'Q': case 'g': case 'N': case 'd': case 'e': case 'p':
            return 1;
        default:
            return 0;
    }
}

constexpr std::uint32_t kScanParamBlockSize = 64;

}  // namespace

// The later initialisers read `profile_`, not the parameter, which has been moved from by then.
Device::Device(DeviceProfile profile, std::unique_ptr<PageSource> source)
    : profile_(std::move(profile)),
      source_(std::move(source)),
      lines_(PreparedLines::kDefaultBudgetBytes, profile_.memoryChunks),
      sheetsLeft_(profile_.sheets) {
    Reset();
}

bool Device::IsReady() const { return !profile_.notReady && !disconnected_; }

bool Device::Open() {
    // Counted before the checks, so refused attempts also advance the number that `failOpen` is
    // tested against.
    ++openCalls_;
    if (disconnected_ || profile_.failOpen.Hits(openCalls_)) return false;
    open_ = true;
    return true;
}

// The call counters keep running, and profile traits such as `notReady` or the refused letters
// stay. SIZE_MAX in `disconnectAt_` means that no drop is due.
void Device::ClearFaults() {
    profile_.failRead = FaultPoint{};
    profile_.failWrite = FaultPoint{};
    profile_.failOpen = FaultPoint{};
    profile_.disconnectAfterBlocks = 0;
    disconnected_ = false;
    disconnectAt_ = SIZE_MAX;
}

void Device::Close() {
    open_ = false;
    out_.clear();
    outPos_ = 0;
    // Closing the port ends a half-sent command too: the next one is read as a command.
    input_ = Input::kCommand;
    EndTransfer();
}

bool Device::Read(void* buffer, std::uint32_t count) {
    ++readCalls_;
    if (disconnected_ || !open_ || profile_.failRead.Hits(readCalls_)) return false;
    if (count == 0) return true;
    if (buffer == nullptr) return false;
    // With 10 bytes queued and 16 asked for, the caller gets those 10 in the buffer and false as
    // the result; the 10 are used up.
    bool complete = out_.size() - outPos_ >= count;
    // A short read times out and takes what was there.
    std::size_t taken = complete ? count : out_.size() - outPos_;
    std::memcpy(buffer, out_.data() + outPos_, taken);
    outPos_ += taken;
    // This read still succeeds; the drop shows from the next call on.
    if (outPos_ >= disconnectAt_) disconnected_ = true;
    return complete;
}

bool Device::Write(const void* buffer, std::uint32_t count) {
    ++writeCalls_;
    if (disconnected_ || !open_ || profile_.failWrite.Hits(writeCalls_)) return false;
    if (disconnectAt_ != SIZE_MAX) {  // the link dropped after the block the host now answers
        disconnected_ = true;
        return false;
    }
    if (count == 0) return true;
    if (buffer == nullptr) return false;
    // The scanner answers the latest request: whatever the host left unread is dropped.
    out_.clear();
    outPos_ = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    try {
        // The state is looked at once per write, so a parameter block cannot be spread over
        // several writes.
        if (input_ == Input::kParameters) {
            HandleParameters(bytes, count);
        } else {
            HandleBytes(bytes, count);
        }
    } catch (...) {
        // Memory ran out half-way through an answer: nothing of it is sent and a page ends.
        out_.clear();
        EndTransfer();
        throw;
    }
    return true;
}

void Device::HandleBytes(const std::uint8_t* bytes, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        // A setting command and its parameters in one write leave an ACK for the letter followed
        // by this NAK; the remaining bytes are dropped.
        if (input_ == Input::kParameters) {  // parameter bytes come in a write of their own
            EmitByte(kNak);
            input_ = Input::kCommand;
            return;
        }
        HandleByte(bytes[i]);
    }
}

void Device::HandleByte(std::uint8_t byte) {
    // The byte after a prefix is taken as a letter even if its value is that of a control byte.
    if (input_ == Input::kPrefix) {
        input_ = Input::kCommand;
        Dispatch(prefix_, byte);
        return;
    }
    // Cleared before the byte is judged, so one ACK releases one block. An ACK that nothing waits
    // for gets no answer and, unlike the other bytes, leaves the transfer alone.
    bool awaiting = transfer_.awaitingReply;
    transfer_.awaitingReply = false;
    switch (byte) {
        case kAck:
            if (awaiting) transfer_.fs ? SendFsBlock() : SendEscBlock();
            return;
        case kCan:
            EndTransfer();
            EmitByte(kAck);
            return;
        case kEsc:
        case kFs:
            EndTransfer();
            prefix_ = byte;
            input_ = Input::kPrefix;
            return;
        case kEm:
            EndTransfer();
            FeedSheet();
            return;
        case kFf:
            EndTransfer();
            EjectSheet();
            return;
        default:
            EndTransfer();
            EmitByte(kNak);
            return;
    }
}

void Device::Dispatch(std::uint8_t prefix, std::uint8_t letter) {
    // Checked ahead of both command sets. The state is already back at commands, so a refused
    // letter expects no parameters.
    if (profile_.nakLetters.find(static_cast<char>(letter)) != std::string::npos) {
        EmitByte(kNak);
        return;
    }
    if (prefix == kFs) {
        if (!profile_.fsCapable) {
            EmitByte(kNak);
        } else if (letter == 'W') {
            EmitByte(kAck);
            input_ = Input::kParameters;
            parameterLetter_ = letter;
            parameterLength_ = kScanParamBlockSize;
            prefix_ = prefix;
        } else {
            FsCommand(letter);
        }
        return;
    }
    if (!EscCommandAvailable(letter)) {
        EmitByte(kNak);
        return;
    }
    std::uint32_t length = EscParameterLength(letter);
    // Commands without parameters act at once and produce their own answer; the others are only
    // acknowledged here and take effect in HandleParameters.
    if (length == 0) {
        EscCommand(letter);
        return;
    }
    EmitByte(kAck);
    input_ = Input::kParameters;
    parameterLetter_ = letter;
    parameterLength_ = length;
    prefix_ = prefix;
}

void Device::HandleParameters(const std::uint8_t* bytes, std::uint32_t count) {
    // Set before the length check: after a wrong-sized block the host has to send the command
    // letter again.
    input_ = Input::kCommand;
    if (count != parameterLength_) {
        EmitByte(kNak);
        return;
    }
    bool accepted = prefix_ == kFs ? ApplyScanParamBlock(bytes) : EscSetting(parameterLetter_, bytes);
    EmitByte(accepted ? kAck : kNak);
}

void Device::FeedSheet() {
    // With two sheets loaded, two feeds are acknowledged and the third is refused. A refusal
    // leaves a sheet already in place where it is.
    if (profile_.optionUnit != OptionUnit::Adf || sheetsLeft_ == 0) {
        EmitByte(kNak);
        return;
    }
    // A sheet still in place goes out before the next one comes in.
    --sheetsLeft_;
    sheetInPlace_ = true;
    sheetScanned_ = false;
    EmitByte(kAck);
}

// Acknowledged even when no sheet is in place.
void Device::EjectSheet() {
    sheetInPlace_ = false;
    sheetScanned_ = false;
    EmitByte(kAck);
}

void Device::Reset() {
    EndTransfer();
    settings_ = DeviceSettings{};
    std::uint16_t dpi = static_cast<std::uint16_t>(std::min<std::uint32_t>(300, profile_.MaxDpi()));
    settings_.resolution[0] = settings_.resolution[1] = dpi;
    // The area is held in pixels at `baseDpi`: 10200 at 1200 dpi becomes 2550 at 300, rounded
    // down. The product is formed in 64 bits so that it cannot overflow before the division.
    settings_.width = static_cast<std::uint32_t>(static_cast<std::uint64_t>(profile_.areaWidth) * dpi / profile_.baseDpi);
    settings_.height = static_cast<std::uint32_t>(static_cast<std::uint64_t>(profile_.areaHeight) * dpi / profile_.baseDpi);
}

void Device::Emit(const std::uint8_t* bytes, std::size_t count) { out_.insert(out_.end(), bytes, bytes + count); }

std::uint8_t Device::HeaderStatus() const {
    return static_cast<std::uint8_t>(profile_.replyStatus | (profile_.fsCapable ? 0x02 : 0x00));
}

// `replyLength` changes the data and the announced length together, `replyExtra` only the data.
// Ten bytes with a length of 16 and an extra of 4 become 20 bytes announced as 16.
std::uint32_t Device::ApplyReplyOverrides(std::uint8_t letter, std::vector<std::uint8_t>& data) const {
    std::uint32_t announced = static_cast<std::uint32_t>(data.size());
    for (const ReplyOverride& entry : profile_.replyLength) {
        if (static_cast<std::uint8_t>(entry.letter) != letter) continue;
        data.resize(entry.bytes, 0);
        announced = entry.bytes;
    }
    for (const ReplyOverride& entry : profile_.replyExtra) {
        if (static_cast<std::uint8_t>(entry.letter) == letter) data.resize(data.size() + entry.bytes, 0);
    }
    return announced;
}

void Device::EmitReply(std::uint8_t letter, std::vector<std::uint8_t> data) {
    std::uint32_t announced = ApplyReplyOverrides(letter, data);
    std::uint8_t header[4] = {kStx, HeaderStatus(), 0, 0};
    StoreLe16(header + 2, announced);
    Emit(header, sizeof header);
    Emit(data.data(), data.size());
}

void Device::EmitUnframed(std::uint8_t letter, std::vector<std::uint8_t> data) {
    // There is no header to carry the announced length, so an override shows only in the number of
    // bytes sent.
    ApplyReplyOverrides(letter, data);
    Emit(data.data(), data.size());
}

ScanSettings Device::CurrentScanSettings() const {
    ScanSettings scan;
    // Zoom is a percentage: 75 dpi at 50 gives 37.5, a fraction that integer division would lose.
    scan.xDpi = settings_.resolution[0] * settings_.zoom[0] / 100.0;
    scan.yDpi = settings_.resolution[1] * settings_.zoom[1] / 100.0;
    scan.left = settings_.left;
    scan.top = settings_.top;
    scan.width = settings_.width;
    scan.height = settings_.height;
    scan.colourCode = settings_.colourCode;
    scan.depth = settings_.depth;
    scan.mirror = settings_.mirror;
    scan.threshold = settings_.threshold;
    scan.tone = settings_.tone;
    return scan;
}

}  // namespace tessport_sim
