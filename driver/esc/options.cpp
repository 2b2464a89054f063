// The option unit, its status, the focus, the paper size and the error code.
#include "platform/platform.h"
#include "esc_engine.h"
#include "ext_status.h"

namespace tarnwick {

namespace {

constexpr std::int32_t kFocusLevel = 8;  // focus commands exist from this command level on
constexpr std::int32_t kFocusBias = 64;  // positions travel as position + 64
constexpr std::uint8_t kFocusFailed = 0xFF;
constexpr std::uint8_t kAutomaticFocus = 0xFF;
constexpr std::uint32_t kAutomaticFocusWait = 20000;  // ms; the scanner is not polled meanwhile
constexpr std::uint32_t kFocusReplySize = 32;
constexpr std::uint8_t kFocusRunFailed = 0x01;
constexpr std::uint32_t kOptionStatusSize = 80;

std::uint32_t ErrorOfActiveTpu(std::uint8_t tpu) { return (tpu & kUnitErrorBit1) ? TARNWICK_ERROR_OPTION_DETAIL_02 : 0; }

}  // namespace

int EscEngine::EnableOption(std::uint32_t value) {
    // The transparency unit knows only on and off.
    if (Record().optionKind == TARNWICK_OPTION_TPU && value != 0) value = 1;
    return SendEscByte('e', value) ? 1 : 0;
}

int EscEngine::GetOptionStatus(std::uint8_t* statusByte, std::uint32_t which) {
    lastError_ = TARNWICK_ERROR_NONE;
    std::uint8_t buffer[kOptionStatusSize] = {};
    if (!RequestExtStatus(buffer, sizeof buffer)) return static_cast<int>(TARNWICK_ERROR_STATUS_REQUEST);
    const ExtStatusView status(buffer);
    if (statusByte != nullptr) *statusByte = status.Main();
    const bool fatal = (status.HeaderStatus() & kFatalError) || (status.Main() & kFatalError);
    const std::uint32_t fatalCheck = fatal ? TARNWICK_ERROR_DEVICE : TARNWICK_ERROR_NONE;
    switch (which) {
        case TARNWICK_OPTION_ADF: {
            const std::uint8_t adf = status.Adf();
            if (!(adf & kUnitActive)) return static_cast<int>(fatalCheck);
            if (adf & kUnitErrorBit1) return static_cast<int>(TARNWICK_ERROR_OPTION_DETAIL_02);
            if (adf & kUnitErrorBit2) return static_cast<int>(TARNWICK_ERROR_OPTION_DETAIL_04);
            if (adf & kUnitErrorBit3) return static_cast<int>(TARNWICK_ERROR_OPTION_DETAIL_08);
            return 0;
        }
        case TARNWICK_OPTION_TPU: {
            const std::uint8_t tpu = status.Tpu();
            return static_cast<int>((tpu & kUnitActive) ? ErrorOfActiveTpu(tpu) : fatalCheck);
        }
        case TARNWICK_OPTION_NONE: return static_cast<int>(fatalCheck);
        default: return 0;
    }
}

int EscEngine::SetFocus(std::uint32_t mode, std::int32_t position) {
    if (static_cast<std::int32_t>(Record().commandLevel) != kFocusLevel) return position;
    const auto value = static_cast<std::uint8_t>(position + kFocusBias);
    const std::uint8_t result = FocusStep(mode, value);
    if (result == kFocusFailed) return TARNWICK_FOCUS_FAILED;
    return static_cast<std::int8_t>(result - kFocusBias);
}

std::uint8_t EscEngine::FocusStep(std::uint32_t mode, std::uint8_t value) {
    lastError_ = TARNWICK_ERROR_NONE;
    // A position the scanner did not take is a failed focus, as with the FS engine.
    if (mode == 0) return SendEscByte('p', value) ? value : kFocusFailed;
    return RunAutomaticFocus();
}

std::uint8_t EscEngine::RunAutomaticFocus() {
    TakePageFromRecord();
    // A window that had to be cut or refused is reported, but does not stop the focus run.
    lastError_ = SendSettings().windowError;
    // Without the scanner's ACK no measurement runs: ESC 'q' would report a stale position.
    if (!SendEscByte('p', kAutomaticFocus)) return kFocusFailed;
    platform::SleepMilliseconds(kAutomaticFocusWait);

    std::uint8_t reply[kFocusReplySize];
    if (!SendCommand('q')) return kFocusFailed;
    const Reply header = ReadReply(reply, sizeof reply, kReplyHeaderSize);
    // Data byte 0 tells whether the run worked, byte 1 is the position found.
    if (!header.Ok() || header.length < 2) return kFocusFailed;
    const std::uint8_t* data = reply + kReplyHeaderSize;
    return (data[0] & kFocusRunFailed) ? kFocusFailed : data[1];
}

int EscEngine::GetScanError() {
    // Reading the code does not clear it; the next scan operation does.
    return static_cast<int>(lastError_);
}

int EscEngine::GetScanPaperSize(std::uint32_t which, std::uint32_t* width, std::uint32_t* height) {
    if (!RequestExtStatus(replyBuffer_, kReplyBufferSize)) return static_cast<int>(TARNWICK_ERROR_STATUS_REQUEST);
    const ExtStatusView status(replyBuffer_);
    const std::uint32_t factor = doubledResolution_ ? 2 : 1;
    if (which == TARNWICK_OPTION_ADF && (status.Adf() & kUnitActive)) {
        *width = status.AdfWidth() * factor;
        *height = status.AdfHeight() * factor;
        // The detected sheet now limits windows on the ADF.
        areaTable_[1] = Area{*width, *height};
        areaTable_[2] = areaTable_[1];
        return 0;
    }
    if ((which == TARNWICK_OPTION_ADF || which == TARNWICK_OPTION_TPU) && (status.Tpu() & kUnitActive)) {
        *width = status.TpuWidth() * factor;
        *height = status.TpuHeight() * factor;
        return 0;
    }
    const Area& area = areaTable_[which == TARNWICK_OPTION_NONE ? 0 : 1];
    *width = area.width;
    *height = area.height;
    return 0;
}

}  // namespace tarnwick
