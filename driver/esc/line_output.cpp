// Turning a fetched scanner line into the caller's line with the routine of the pixel type,
// and the byte counts that keep every routine inside the buffers it is given.
#include <algorithm>

#include "engine/layout.h"
#include "esc_engine.h"

namespace tarnwick {

namespace {

constexpr std::uint64_t Positive(std::int64_t v) { return v > 0 ? static_cast<std::uint64_t>(v) : 0; }

// Raw pixels a padding routine reads: count - s, a negative shift counting as none.
std::uint64_t PaddedPixels(std::int32_t count, std::int16_t shift) {
    return Positive(std::int64_t{count} - std::max<std::int16_t>(shift, 0));
}

// Raw pixels CopyLineGray8 / CopyLineGray16 read: with skip, the dropped ones too.
std::uint64_t MirroredPixels(std::int32_t count, std::int16_t shift, int skip) {
    if (skip == 1 && shift > 0) return count > 0 ? Positive(std::int64_t{count} + shift) : 0;
    const std::int64_t padding = shift < 0 ? -std::int64_t{shift} : shift;
    return Positive(count - padding);
}

// Limits a bi-level line to the caller's line: the raw bytes first, then the padding bytes
// that still fit.
void FitBilevelLine(RawLine& line, std::int16_t& shift, std::uint32_t lineBytes) {
    const std::uint32_t room = lineBytes < 0x7FFFFFFFu ? lineBytes : 0x7FFFFFFFu;
    if (line.count > static_cast<std::int32_t>(room)) line.count = static_cast<std::int32_t>(room);
    if (line.count < 1 || shift <= 0) return;
    const std::uint32_t padBytesRoom = room - static_cast<std::uint32_t>(line.count);
    const std::uint32_t padBytes = (static_cast<std::uint32_t>(shift) + 7) / 8;
    if (padBytes > padBytesRoom) shift = static_cast<std::int16_t>(padBytesRoom * 8);
}

}  // namespace

int EscEngine::SkipFlag() const { return skipLeading_ ? 1 : 0; }

std::uint64_t EscEngine::RawBytesRead(const RawLine& line) const {
    const auto shift = static_cast<std::int16_t>(page_.padPixels);
    const std::uint64_t padded = PaddedPixels(line.count, shift);
    switch (page_.pixelType) {
        case TARNWICK_PIXEL_BILEVEL: return Positive(line.count);
        case TARNWICK_PIXEL_GRAY8:
            return Record().reduceDepth ? padded : MirroredPixels(line.count, shift, SkipFlag());
        case TARNWICK_PIXEL_COLOUR_CUBE: return (padded + 1) / 2;  // in each of the three planes
        case TARNWICK_PIXEL_RGB24: return 3 * padded;
        case TARNWICK_PIXEL_RGB12: return 3 * ((padded + 1) / 2);
        case TARNWICK_PIXEL_RGB48: return 6 * padded;
        case TARNWICK_PIXEL_GRAY16: return 2 * MirroredPixels(line.count, shift, SkipFlag());
        default: return 0;  // delivered without conversion
    }
}

std::uint64_t EscEngine::OutputBytesWritten(const RawLine& line, std::int16_t shift) const {
    const std::uint64_t count = Positive(line.count);
    const bool reduce = Record().reduceDepth != 0;
    switch (page_.pixelType) {
        case TARNWICK_PIXEL_BILEVEL: return count == 0 ? 0 : count + (shift > 0 ? (static_cast<std::uint64_t>(shift) + 7) / 8 : 0);
        case TARNWICK_PIXEL_GRAY8:
        case TARNWICK_PIXEL_COLOUR_CUBE: return count;
        case TARNWICK_PIXEL_RGB24: return 3 * count;
        case TARNWICK_PIXEL_RGB12: return 2 * count;
        case TARNWICK_PIXEL_RGB48: return (reduce ? 3 : 6) * count;
        case TARNWICK_PIXEL_GRAY16: return (reduce ? 1 : 2) * count;
        default: return 0;
    }
}

int EscEngine::ConvertLine(RawLine& line, std::uint8_t* destination) {
    const ScannerRecord& record = Record();
    auto shift = static_cast<std::int16_t>(page_.padPixels);
    if (page_.pixelType == TARNWICK_PIXEL_BILEVEL) FitBilevelLine(line, shift, page_.lineBytes);
    // A geometry changed since InitAcquire (automatic focus re-reads the record) must not
    // write past the caller's line or read past the gathered planes.
    if (OutputBytesWritten(line, shift) > page_.lineBytes) return 0;
    if (page_.pixelType == TARNWICK_PIXEL_COLOUR_CUBE && RawBytesRead(line) > planeBytes_) return 0;

    const int swap = LayoutSwapsComponents(acquireMode_) ? 1 : 0;
    const int reduce = record.reduceDepth ? 1 : 0;
    switch (page_.pixelType) {
        case TARNWICK_PIXEL_BILEVEL: CopyLineBilevel(line, destination, shift, record.invertBilevel); break;
        case TARNWICK_PIXEL_GRAY8:
            if (reduce) {
                MapLineGray8(line, destination, shift);
            } else {
                CopyLineGray8(line, destination, shift, SkipFlag());
            }
            break;
        case TARNWICK_PIXEL_COLOUR_CUBE: MapLineColorCube(line, destination, swap, shift); break;
        case TARNWICK_PIXEL_RGB24: CopyLineRgb24(line, destination, swap, shift); break;
        case TARNWICK_PIXEL_RGB12: UnpackLine12(line, destination, shift); break;
        case TARNWICK_PIXEL_RGB48: CopyLineRgb48(line, destination, swap, shift, reduce); break;
        case TARNWICK_PIXEL_GRAY16:
            if (reduce) {
                CopyLineGray16To8(line, destination, shift, SkipFlag());
            } else {
                CopyLineGray16(line, destination, shift, SkipFlag());
            }
            break;
        default: break;  // pixel types 1 and 3 leave the caller's row as it is
    }
    return 1;
}

}  // namespace tarnwick
