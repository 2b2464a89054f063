// The line routines only the FS engine uses, with the shift rules of the shared ones
// (lines/line_routines.h): a positive shift repeats the last delivered pixel that many
// times at the line's end; a negative one counts as none.
#pragma once

#include <cstdint>

#include "../lines/line_routines.h"

namespace tarnwick::fs {

// Three-byte pixels copied unchanged (pixel type 5).
void CopyLineRgbPad(const RawLine& line, std::uint8_t* out, std::int16_t shift);
// 16-bit little-endian grey samples delivered as their high bytes (pixel type 8 at 8 bits).
void ReduceLineGray16(const RawLine& line, std::uint8_t* out, std::int16_t shift);

}  // namespace tarnwick::fs
