// The focus position of level-8 scanners: set by hand or measured by the scanner.
#include "channel/control_bytes.h"
#include "platform/platform.h"
#include "fs_engine.h"

namespace tarnwick {

namespace {

constexpr std::uint32_t kFocusLevel = 8;
constexpr std::uint8_t kPositionBias = 64;  // the scanner counts positions from -64
constexpr std::uint8_t kMeasure = 0xFF;     // ESC 'p' value that starts a measurement; also "failed"
constexpr std::uint32_t kMeasureWaitMs = 20000;
constexpr std::uint32_t kFocusDataSize = 28;
constexpr std::uint8_t kMeasureFailedBit = 0x01;

}  // namespace

int FsEngine::SetFocus(std::uint32_t mode, std::int32_t position) {
    if (Record().commandLevel != kFocusLevel) return static_cast<std::int8_t>(position);
    const std::uint8_t result = Focus(mode != 0, static_cast<std::uint8_t>(position + kPositionBias));
    if (result == kMeasure) return TARNWICK_FOCUS_FAILED;
    return static_cast<std::int8_t>(result - kPositionBias);
}

std::uint8_t FsEngine::Focus(bool automatic, std::uint8_t value) {
    if (!automatic) return SendEscByte('p', value) ? value : kMeasure;
    // The measurement scans with the record's window; the page prepared before, if any, is
    // replaced by it and must be prepared again.
    pageReady_ = false;
    page_.TakeImageSize(Record());
    SetupFormat();
    if (!SendScanSettings()) {
        lastError_ = TARNWICK_ERROR_DEVICE;
        return value;
    }
    // Without the scanner's ACK no measurement runs: ESC 'q' would report a stale position.
    if (!SendEscByte('p', kMeasure)) return kMeasure;
    platform::SleepMilliseconds(kMeasureWaitMs);
    return MeasureFocus();
}

std::uint8_t FsEngine::MeasureFocus() {
    if (!SendCommand('q')) return kMeasure;
    // A reply longer than the focus data, or too short to hold a position, is a failed one.
    const Reply reply = ReadReply(replyBuffer_, kReplyHeaderSize + kFocusDataSize, kReplyHeaderSize);
    if (!reply.Ok() || reply.length < 2) return kMeasure;
    const std::uint8_t* data = replyBuffer_ + kReplyHeaderSize;
    if (data[0] & kMeasureFailedBit) return kMeasure;
    return data[1];
}

}  // namespace tarnwick
