// Option unit switching, status codes, the last error and the detected paper size.
#include <array>

#include "fs_engine.h"
#include "option_control.h"

namespace tarnwick {

namespace {

// ExtendedStatus bits.
constexpr std::uint8_t kDeviceErrorBit = 0x80;  // byte 0
constexpr std::uint8_t kNotReadyBit = 0x40;     // byte 0
constexpr std::uint8_t kUnitErrorBit = 0x40;    // bytes 1 (ADF) and 2 (TPU)
constexpr std::uint8_t kDetail08 = 0x08;
constexpr std::uint8_t kDetail04 = 0x04;
constexpr std::uint8_t kDetail02 = 0x02;

constexpr std::uint32_t kOptionControlOffset = 26;  // in the ScanParamBlock

struct PaperSize {
    std::uint32_t width;   // 1/100 inch
    std::uint32_t height;
};

// One row per bit of the two status bytes, the first byte's 0x80 first; the last row
// when no bit is set.
constexpr std::array<PaperSize, 17> kPaperSizes{{
    {1169, 1654},  // A3
    {1100, 1700},  // 11 x 17 in
    {1012, 1433},  // B4 (JIS)
    {850, 1400},   // Legal
    {827, 1169},   // A4 portrait
    {1169, 827},   // A4 landscape
    {850, 1100},   // Letter portrait
    {1100, 850},   // Letter landscape
    {717, 1012},   // B5 (JIS) portrait
    {1012, 717},   // B5 (JIS) landscape
    {583, 827},    // A5 portrait
    {827, 583},    // A5 landscape
    {725, 1050},   // Executive portrait
    {1050, 725},   // Executive landscape
    {1169, 1700},  // default
    {1169, 1700},  // default
    {1169, 1700},  // default: nothing detected
}};
constexpr PaperSize kUnknownPaper{1169, 1700};

PaperSize PaperSizeFor(std::uint8_t first, std::uint8_t second) {
    const std::uint32_t bits = static_cast<std::uint32_t>(first) << 8 | second;
    std::uint32_t index = 0;
    while (index < 16 && (bits & (0x8000u >> index)) == 0) ++index;
    return kPaperSizes[index];
}

bool Has(std::uint8_t byte, std::uint8_t bits) { return (byte & bits) == bits; }

}  // namespace

int FsEngine::EnableOption(std::uint32_t value) {
    const std::uint8_t control = static_cast<std::uint8_t>(fs::OptionControlValue(Record(), value));
    if (!SendEscByte('e', control)) return 0;
    params_[kOptionControlOffset] = control;
    return 1;
}

int FsEngine::GetOptionStatus(std::uint8_t* statusByte, std::uint32_t which) {
    lastError_ = TARNWICK_ERROR_NONE;
    if (!RequestStatus(status_.data())) return TARNWICK_ERROR_STATUS_REQUEST;
    if (statusByte != nullptr) *statusByte = status_[0];
    if (status_[0] & kNotReadyBit) return TARNWICK_ERROR_NOT_READY;
    if (which == TARNWICK_OPTION_ADF && (status_[1] & kUnitErrorBit)) {
        if (status_[1] & kDetail02) return TARNWICK_ERROR_OPTION_DETAIL_02;
        if (status_[1] & kDetail04) return TARNWICK_ERROR_OPTION_DETAIL_04;
        if (status_[1] & kDetail08) return TARNWICK_ERROR_OPTION_DETAIL_08;
    }
    if (which == TARNWICK_OPTION_TPU && Has(status_[2], kUnitErrorBit | kDetail02)) return TARNWICK_ERROR_OPTION_DETAIL_02;
    return status_[0] & kDeviceErrorBit ? TARNWICK_ERROR_DEVICE : TARNWICK_ERROR_NONE;
}

int FsEngine::GetScanError() {
    return lastError_;
}

int FsEngine::GetScanPaperSize(std::uint32_t which, std::uint32_t* width, std::uint32_t* height) {
    if (!RequestStatus(status_.data())) return TARNWICK_ERROR_STATUS_REQUEST;
    PaperSize size = kUnknownPaper;
    switch (which) {
        case TARNWICK_OPTION_ADF: size = PaperSizeFor(status_[5], status_[6]); break;
        case TARNWICK_OPTION_NONE: size = PaperSizeFor(status_[7], status_[8]); break;
        case TARNWICK_OPTION_TPU: return TARNWICK_ERROR_NONE;  // nothing to detect on film
        default: break;
    }
    *width = size.width;
    *height = size.height;
    return TARNWICK_ERROR_NONE;
}

}  // namespace tarnwick
