#include "window.h"

#include "tarnwick/window_steps.h"

namespace tarnwick::fs {

ScanWindow PlaceWindow(std::uint32_t x, std::uint32_t width, std::uint32_t areaWidth, std::uint32_t depth,
                       bool mirror) {
    const std::uint32_t alignment = FsWindowStep(depth);
    auto roundDown = [alignment](std::uint32_t v) { return v & ~(alignment - 1); };
    auto roundUp = [&](std::uint32_t v) { return roundDown(v + alignment - 1); };
    const std::uint32_t room = areaWidth > x ? areaWidth - x : 0;
    const bool overhangs = static_cast<std::uint64_t>(x) + width > areaWidth;

    ScanWindow window{x, 0, 0};
    if (mirror) {
        // The right edge stays; rounding up grows the window to the left unless that would
        // pass the area's origin.
        const std::uint32_t w = overhangs ? room : width;
        const std::uint32_t end = x + w;
        window.width = end >= roundUp(w) ? roundUp(w) : roundDown(w);
        window.left = end - window.width;
    } else {
        window.width = roundUp(width);
        if (static_cast<std::uint64_t>(x) + window.width > areaWidth) window.width = roundDown(room);
    }
    // Every requested pixel the scanner does not send is made up at the line's end, whether
    // rounding or the area's edge took it away.
    if (window.width < width) window.padPixels = static_cast<std::int16_t>(width - window.width);
    return window;
}

}  // namespace tarnwick::fs
