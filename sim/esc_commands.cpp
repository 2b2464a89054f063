// The ESC command set: which commands a scanner of a command level knows, its settings and its
// replies.
#include <algorithm>
#include <array>

#include "device.h"
#include "wire.h"

namespace tessport_sim {

namespace {

constexpr std::array<std::uint16_t, 23> kListedResolutions{50,  60,  72,  75,  80,   90,   100,  120,
                                                           150, 180, 200, 240, 300,  360,  400,  600,
                                                           720, 800, 1200, 1600, 2400, 3200, 4800};

constexpr std::size_t kExtStatusSize = 16;
constexpr std::size_t kModelReplySize = 24;

}  // namespace

// Decides by command level, with anything below 1 counted as 1. The levels do not simply add up:
// level 4 lacks M, has m only on an FS scanner, and has s, which level 5 lacks.
bool Device::EscCommandAvailable(std::uint8_t letter) const {
    const int level = std::max(profile_.CommandLevel(), 1);
    const bool fs = profile_.fsCapable;  // FS scanners take the ESC commands the FS engine sends
    switch (letter) {
        case '@': case '?': case 'I': case 'F': case 'C': case 'D': case 'B': case 'Z': case 'L':
        case 'R': case 'H': case 'A': case 'G':
            return true;
        case 'f': case 'Q': case 'g':
            return level >= 2;
        case 'e': case 'z':
            return level >= 2 || fs;
        case 'm':
            return (level >= 2 && level != 4) || fs;
        case 'M':
            return level != 4;
        case 'K':
            return level >= 3;
        case 's':
            return level == 4 || level >= 6;
        case 'N':
            return level >= 6;
        case 't': case 'p': case 'q':
            return level == 8;
        case 'd':
            // Tests the level character itself, not CommandLevel(). Read as signed, a byte of 0x80
            // or more is negative and so falls below '4', which keeps d unavailable.
            return static_cast<signed char>(profile_.levelDigit) >= '4';
        default:
            return false;
    }
}

void Device::EscCommand(std::uint8_t letter) {
    switch (letter) {
        case '@':
            Reset();
            EmitByte(kAck);
            return;
        case '?': EmitReply(letter, EscModel()); return;
        case 'I': EmitReply(letter, EscIdentity()); return;
        case 'F': EmitReply(letter, {}); return;
        case 'f': EmitReply(letter, EscExtendedStatus()); return;
        case 'q': EmitReply(letter, FocusStatus()); return;
        case 'G': StartEscScan(); return;
        default: EmitByte(kNak); return;
    }
}

// Checks the parameter bytes at p and stores them, returning false for a value it refuses. Each
// case tests before it stores, so a refused command leaves the settings as they were. The caller
// must supply the letter's full parameter length: z reads 257 bytes, A reads 8 and R reads 4.
bool Device::EscSetting(std::uint8_t letter, const std::uint8_t* p) {
    DeviceSettings& s = settings_;
    switch (letter) {
        case 'C':
            if (!IsSupportedColourCode(p[0])) return false;
            s.colourCode = p[0];
            return true;
        case 'D':
            if (!IsSupportedDepth(p[0])) return false;
            s.depth = p[0];
            return true;
        case 't': s.threshold = p[0]; return true;
        case 'Z': s.tone.gammaCode = p[0]; return true;
        case 'z': {
            // The position in this string is the table number, R giving 0 and M giving 3. The 256
            // table bytes follow the selector.
            const std::string_view selectors = "RGBM";
            std::size_t table = selectors.find(static_cast<char>(p[0]));
            if (table == std::string_view::npos) return false;
            std::copy(p + 1, p + 257, s.tone.tables[table].begin());
            s.tone.loaded[table] = true;
            return true;
        }
        case 'K':
            if (p[0] > 1) return false;
            s.mirror = p[0] == 1;
            return true;
        case 'R': {
            std::uint16_t x = LoadLe16(p);
            std::uint16_t y = LoadLe16(p + 2);
            if (x == 0 || y == 0 || x > profile_.MaxDpi() || y > profile_.MaxDpi()) return false;
            s.resolution[0] = x;
            s.resolution[1] = y;
            return true;
        }
        case 'H':
            if (p[0] < 50 || p[0] > 200 || p[1] < 50 || p[1] > 200) return false;
            s.zoom[0] = p[0];
            s.zoom[1] = p[1];
            return true;
        case 'A': {
            std::uint32_t x = LoadLe16(p), y = LoadLe16(p + 2), w = LoadLe16(p + 4), h = LoadLe16(p + 6);
            // Resolution times zoom percent is dpi times 100, as WindowFits expects: 300 dpi at
            // zoom 50 gives 15000, or 150 dpi. The check uses the resolution, zoom and option unit
            // in force now, so the host has to set those before the window.
            if (!WindowFits(x, y, w, h, s.resolution[0] * s.zoom[0], s.resolution[1] * s.zoom[1], s.optionControl)) {
                return false;
            }
            s.left = x;
            s.top = y;
            s.width = w;
            s.height = h;
            return true;
        }
        case 'd':
            if (p[0] == 0) return false;
            s.escLinesPerBlock = p[0];
            return true;
        case 'e':
            if (!OptionValueAllowed(p[0])) return false;
            s.optionControl = p[0];
            return true;
        case 'p': SetFocus(p[0]); return true;
        default:
            return true;  // halftone, brightness, sharpness, colour matrix and the like shape no pixel here
    }
}

std::vector<std::uint8_t> Device::EscIdentity() const {
    std::vector<std::uint8_t> data{static_cast<std::uint8_t>(profile_.levelLetter),
                                   static_cast<std::uint8_t>(profile_.levelDigit)};
    // An entry is a tag and the low 16 bits of the value, low byte first: R with 300 (0x012C)
    // becomes 'R', 2C, 01.
    auto entry = [&data](char tag, std::uint32_t value) {
        data.push_back(static_cast<std::uint8_t>(tag));
        data.push_back(static_cast<std::uint8_t>(value));
        data.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    for (std::uint16_t dpi : kListedResolutions) {
        // The strict comparison keeps the base resolution from being listed twice, as it is added
        // after the loop. A base of 600 yields 50 to 400 from the table, then 600.
        if (dpi < profile_.baseDpi) entry('R', dpi);
    }
    entry('R', profile_.baseDpi);
    entry('A', profile_.areaWidth);
    data.push_back(static_cast<std::uint8_t>(profile_.areaHeight));
    data.push_back(static_cast<std::uint8_t>(profile_.areaHeight >> 8));
    return data;
}

std::vector<std::uint8_t> Device::EscModel() const {
    std::vector<std::uint8_t> data(kModelReplySize, 0);
    std::string name = profile_.PaddedModelName();
    // The name starts at byte 8 of 24, so PaddedModelName() may return at most 16 characters.
    std::copy(name.begin(), name.end(), data.begin() + 8);
    return data;
}

std::vector<std::uint8_t> Device::EscExtendedStatus() const {
    std::vector<std::uint8_t> data(kExtStatusSize, 0);
    data[0] = profile_.mainStatus;
    if (profile_.optionUnit == OptionUnit::Adf) {
        if (profile_.adfCapA) data[0] |= 0x20;
        if (profile_.adfCapB) data[0] |= 0x10;
        data[1] = 0x80;
        // A selected feeder with paper gives 0xC0 here, and one that has run out gives 0xC8. Paper
        // out is reported only while the feeder is selected.
        if (AdfSelected()) data[1] |= 0x40;
        if (AdfPaperOut()) data[1] |= 0x08;
        std::uint32_t width = profile_.OptionAreaWidth(), height = profile_.OptionAreaHeight();
        // With a known paper size and a sheet still to scan, the size sent is the paper's,
        // otherwise the feeder's whole area. A4 at a base of 600 dpi gives 827 * 600 / 100 = 4962
        // by 7014 pixels.
        if (profile_.adfPaper != nullptr && AdfHoldsPaper()) {
            width = HundredthsToPixels(profile_.adfPaper->width, profile_.baseDpi);
            height = HundredthsToPixels(profile_.adfPaper->height, profile_.baseDpi);
        }
        StoreLe16(&data[2], width);
        StoreLe16(&data[4], height);
    } else if (profile_.optionUnit == OptionUnit::Tpu) {
        data[6] = 0x80;
        if (settings_.optionControl != 0) data[6] |= 0x40;
        StoreLe16(&data[7], profile_.OptionAreaWidth());
        StoreLe16(&data[9], profile_.OptionAreaHeight());
    }
    // The profile's own status bits are added last with OR, so they can raise flags but not clear
    // those set above, and they apply whichever option unit is fitted.
    data[1] |= profile_.adfStatus;
    data[6] |= profile_.tpuStatus;
    return data;
}

std::vector<std::uint8_t> Device::FocusStatus() const {
    return {static_cast<std::uint8_t>(focusFailed_ ? 0x01 : 0x00), focusPosition_};
}

void Device::SetFocus(std::uint8_t value) {
    if (value != 0xFF) {
        focusPosition_ = value;
        focusFailed_ = false;
        return;
    }
    // 0xFF measures: the position found, or a failure flag with the position unchanged.
    focusFailed_ = profile_.autoFocusFails;
    // The profile's position is an offset from 64, where a new device starts: an offset of 10
    // stores 74.
    if (!focusFailed_) focusPosition_ = static_cast<std::uint8_t>(64 + profile_.autoFocusPosition);
}

}  // namespace tessport_sim
