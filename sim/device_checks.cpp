// Checks the scanner makes on settings, and the state of the sheet feeder.
#include "device.h"

namespace tessport_sim {

bool Device::OptionValueAllowed(std::uint8_t value) const {
    switch (profile_.optionUnit) {
        case OptionUnit::None: return value == 0;
        case OptionUnit::Tpu: return value <= 1;
        // Each capability bit of the feeder adds one more control value.
        case OptionUnit::Adf: return value <= 1 + (profile_.adfCapA ? 1 : 0) + (profile_.adfCapA && profile_.adfCapB ? 1 : 0);
    }
    return false;
}

bool Device::WindowFits(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                        std::uint32_t xDpiTimes100, std::uint32_t yDpiTimes100, std::uint8_t option) const {
    if (w == 0 || h == 0 || xDpiTimes100 == 0 || yDpiTimes100 == 0) return false;
    if (option != 0 && profile_.optionUnit == OptionUnit::None) return false;
    const std::uint64_t areaWidth = option == 0 ? profile_.areaWidth : profile_.OptionAreaWidth();
    const std::uint64_t areaHeight = option == 0 ? profile_.areaHeight : profile_.OptionAreaHeight();
    // The area at the scan resolution, rounded up: a window may end on the area's last partial pixel.
    const std::uint64_t divisor = static_cast<std::uint64_t>(profile_.baseDpi) * 100;
    const std::uint64_t maxX = (areaWidth * xDpiTimes100 + divisor - 1) / divisor;
    const std::uint64_t maxY = (areaHeight * yDpiTimes100 + divisor - 1) / divisor;
    return static_cast<std::uint64_t>(x) + w <= maxX && static_cast<std::uint64_t>(y) + h <= maxY;
}

bool Device::AdfSelected() const { return profile_.optionUnit == OptionUnit::Adf && settings_.optionControl != 0; }

bool Device::AdfHoldsPaper() const { return sheetsLeft_ > 0 || (sheetInPlace_ && !sheetScanned_); }

bool Device::AdfPaperOut() const { return AdfSelected() && !AdfHoldsPaper(); }

bool Device::TakeSheetForScan() {
    if (!AdfSelected()) return true;
    if (!sheetInPlace_ || sheetScanned_) {
        if (sheetsLeft_ == 0) return false;
        --sheetsLeft_;  // fed on its own when the host did not feed one
        sheetInPlace_ = true;
    }
    sheetScanned_ = true;
    return true;
}

}  // namespace tessport_sim
