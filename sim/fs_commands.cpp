// The FS command set: extended identity and status, the 64-byte scan parameter block.
#include <algorithm>

#include "device.h"
#include "wire.h"

namespace tessport_sim {

namespace {

constexpr std::size_t kIdentitySize = 80;
constexpr std::size_t kStatusSize = 16;
constexpr std::uint32_t kLowestResolution = 50;

// Sixteen bits, one per paper size, the first byte's 0x80 standing for the first size.
void StorePaperBits(std::uint8_t* p, const PaperSize& paper) {
    // High byte first, unlike the little-endian numbers elsewhere in these replies: a4, with bits
    // 0x0800, goes out as 08 00.
    p[0] = static_cast<std::uint8_t>(paper.statusBits >> 8);
    p[1] = static_cast<std::uint8_t>(paper.statusBits);
}

}  // namespace

// Identity and status go out through EmitUnframed, where their ESC counterparts use EmitReply.
void Device::FsCommand(std::uint8_t letter) {
    switch (letter) {
        case 'I': EmitUnframed(letter, FsIdentity()); return;
        case 'F': EmitUnframed(letter, FsStatus()); return;
        case 'G': StartFsScan(); return;
        default: EmitByte(kNak); return;
    }
}

std::vector<std::uint8_t> Device::FsIdentity() const {
    std::vector<std::uint8_t> data(kIdentitySize, 0);
    data[0] = static_cast<std::uint8_t>(profile_.levelLetter);
    data[1] = static_cast<std::uint8_t>(profile_.levelDigit);
    StoreLe32(&data[4], profile_.baseDpi);
    StoreLe16(&data[8], kLowestResolution / 2);
    StoreLe16(&data[12], profile_.MaxDpi());
    StoreLe32(&data[20], profile_.areaWidth);
    StoreLe32(&data[24], profile_.areaHeight);
    // Adf and Tpu areas have separate places, bytes 28 to 35 and 36 to 43, and the place of a unit
    // that is not fitted stays zero.
    if (profile_.optionUnit == OptionUnit::Adf) {
        StoreLe32(&data[28], profile_.OptionAreaWidth());
        StoreLe32(&data[32], profile_.OptionAreaHeight());
        if (profile_.adfCapA) data[44] |= 0x20;
        if (profile_.adfCapB) data[44] |= 0x10;
    } else if (profile_.optionUnit == OptionUnit::Tpu) {
        StoreLe32(&data[36], profile_.OptionAreaWidth());
        StoreLe32(&data[40], profile_.OptionAreaHeight());
    }
    std::string name = profile_.PaddedModelName();
    std::copy(name.begin(), name.end(), data.begin() + 46);
    return data;
}

std::vector<std::uint8_t> Device::FsStatus() const {
    std::vector<std::uint8_t> data(kStatusSize, 0);
    data[0] = profile_.mainStatus;
    if (profile_.optionUnit == OptionUnit::Adf) {
        data[1] = 0x80;
        // Paper out sets both bits, giving 0xC8. EscExtendedStatus differs: there 0x40 marks a
        // selected feeder, with or without paper.
        if (AdfPaperOut()) data[1] |= 0x40 | 0x08;
        if (profile_.adfPaper != nullptr && AdfHoldsPaper()) StorePaperBits(&data[5], *profile_.adfPaper);
    } else if (profile_.optionUnit == OptionUnit::Tpu) {
        data[2] = 0x80;
    }
    if (profile_.tablePaper != nullptr) StorePaperBits(&data[7], *profile_.tablePaper);
    data[1] |= profile_.adfStatus;
    data[2] |= profile_.tpuStatus;
    return data;
}

// Takes a whole scan setup from one block, reading up to byte 36. Everything is checked before the
// first store, so a refused block leaves the earlier settings in force.
bool Device::ApplyScanParamBlock(const std::uint8_t* p) {
    const std::uint32_t xDpi = LoadLe32(p), yDpi = LoadLe32(p + 4);
    const std::uint32_t left = LoadLe32(p + 8), top = LoadLe32(p + 12);
    const std::uint32_t width = LoadLe32(p + 16), height = LoadLe32(p + 20);
    const std::uint8_t colourCode = p[24], depth = p[25], option = p[26], linesPerBlock = p[28];
    const std::uint8_t gammaCode = p[29], threshold = p[33], mirror = p[36];
    const std::uint32_t maxDpi = profile_.MaxDpi();
    // WindowFits must stay last: the multiplications by 100 are 32-bit, and the dpi limit tested
    // before them keeps them from wrapping. Without it a dpi of 42949673 would arrive as 4. The
    // option comes from the block because settings_ still holds the old one.
    if (xDpi == 0 || yDpi == 0 || xDpi > maxDpi || yDpi > maxDpi || !IsSupportedColourCode(colourCode) ||
        !IsSupportedDepth(depth) || !OptionValueAllowed(option) || linesPerBlock == 0 || mirror > 1 ||
        !WindowFits(left, top, width, height, xDpi * 100, yDpi * 100, option)) {
        return false;
    }
    DeviceSettings& s = settings_;
    s.resolution[0] = static_cast<std::uint16_t>(xDpi);
    s.resolution[1] = static_cast<std::uint16_t>(yDpi);
    // The block has no zoom and its window was checked at 100 percent, so a zoom left by ESC H
    // must not carry over.
    s.zoom[0] = s.zoom[1] = 100;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    s.colourCode = colourCode;
    s.depth = depth;
    s.optionControl = option;
    s.fsLinesPerBlock = linesPerBlock;
    s.tone.gammaCode = gammaCode;
    s.threshold = threshold;
    s.mirror = mirror == 1;
    return true;
}

}  // namespace tessport_sim
