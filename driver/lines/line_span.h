// How a shift turns into the part of the raw line that is read and the part of the output
// that is filled, and the helpers that deliver a line from that plan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarnwick {

// The plan for one output line, in pixels. copied + repeated + blank = the output pixels.
struct LineSpan {
    std::size_t first = 0;     // raw pixel where copying starts
    std::size_t copied = 0;    // raw pixels converted into the output
    std::size_t repeated = 0;  // copies of the last delivered pixel after them
    std::size_t blank = 0;     // zero pixels (a line with nothing to repeat); never with copied
};

// The raw line holds count - padding pixels and the last one is repeated padding times.
// When the raw line holds no pixel there is nothing to repeat, and the count pixels are
// delivered as zeros.
inline LineSpan PaddingSpan(std::int32_t count, std::int32_t padding) {
    LineSpan span;
    if (count <= 0) {
        return span;
    }
    if (padding >= count) {
        span.blank = static_cast<std::size_t>(count);
        return span;
    }
    span.copied = static_cast<std::size_t>(count - padding);
    span.repeated = static_cast<std::size_t>(padding);
    return span;
}

// Padding only: a negative shift means nothing to these routines and counts as 0.
inline LineSpan PaddedSpan(std::int32_t count, std::int16_t shift) {
    return PaddingSpan(count, shift > 0 ? shift : 0);
}

// Padding or skip (mirrored scans): skip == 1 with s > 0 drops the first s of count + s raw
// pixels; otherwise |s| is padding.
inline LineSpan MirrorSpan(std::int32_t count, std::int16_t shift, int skip) {
    if (skip == 1 && shift > 0) {
        LineSpan span;
        if (count > 0) {
            span.first = static_cast<std::size_t>(shift);
            span.copied = static_cast<std::size_t>(count);
        }
        return span;
    }
    return PaddingSpan(count, shift < 0 ? -std::int32_t{shift} : shift);
}

// Fills `copies` pixels at `end` with the pixel of `pixelBytes` bytes just before it, doubling
// the written run so that long paddings take a few block copies.
inline void RepeatLastPixel(std::uint8_t* end, std::size_t pixelBytes, std::size_t copies) {
    if (copies == 0) {
        return;
    }
    if (pixelBytes == 1) {
        std::memset(end, end[-1], copies);
        return;
    }
    const std::size_t total = copies * pixelBytes;
    const std::uint8_t* pattern = end - pixelBytes;
    std::size_t done = 0;
    std::size_t available = pixelBytes;
    while (done < total) {
        const std::size_t chunk = available < total - done ? available : total - done;
        std::memcpy(end + done, pattern, chunk);
        done += chunk;
        available += chunk;
    }
}

// Writes one line by the plan: `convert(out, firstRawPixel, pixels)` writes the converted
// pixels, then the padding or the blank line follows.
template <typename Convert>
inline void DeliverLine(const LineSpan& span, std::uint8_t* out, std::size_t pixelBytes, Convert&& convert) {
    if (span.copied == 0) {
        if (span.blank > 0) {
            std::memset(out, 0, span.blank * pixelBytes);
        }
        return;
    }
    convert(out, span.first, span.copied);
    RepeatLastPixel(out + span.copied * pixelBytes, pixelBytes, span.repeated);
}

}  // namespace tarnwick
