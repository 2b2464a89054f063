#include "window.h"

#include "lines/line_routines.h"
#include "tarnwick/window_steps.h"

namespace tarnwick {

namespace {

constexpr std::uint32_t RoundDownToStep(std::uint32_t v) { return v / kEscWindowStep * kEscWindowStep; }
constexpr std::uint32_t RoundUpToStep(std::uint32_t v) { return RoundDownToStep(v + kEscWindowStep - 1); }

// Above these scan rates (dpi x zoom percent) the exact product would lose precision, so
// the width is taken from rounded percentages instead.
constexpr std::uint32_t kExactRateLimit = 80000;
constexpr std::uint32_t kExactRateLimitDoubled = 60000;

std::uint32_t Saturate32(std::uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); }

}  // namespace

std::uint32_t WidestWindow(std::uint32_t areaWidth, std::uint32_t topResolution, std::uint16_t resolution,
                           std::uint16_t zoomPercent, bool doubledResolution) {
    if (topResolution == 0) return 0;  // no identified scanner: no room at all
    const std::uint32_t rate = static_cast<std::uint32_t>(resolution) * zoomPercent;
    const std::uint32_t limit = doubledResolution ? kExactRateLimitDoubled : kExactRateLimit;
    if (rate <= limit) {
        return Saturate32((static_cast<std::uint64_t>(areaWidth) * rate / topResolution + 50) / 100);
    }
    const std::uint64_t scaled = static_cast<std::uint64_t>(PercentRatio(areaWidth, topResolution)) *
                                 PercentOf16(resolution, zoomPercent);
    return RoundDownToStep(Saturate32((scaled + 50) / 100));
}

WindowPlacement PlaceWindow(const WindowRequest& r) {
    WindowPlacement p{r.left, 0, 0, false};
    if (r.scannerMirrors) {
        // Anchored at the right edge: the window grows to the left to a multiple of 8.
        std::uint32_t right = r.left + r.width;
        std::uint32_t wanted = r.width;
        if (static_cast<std::uint64_t>(r.left) + r.width > r.widest) {
            wanted = r.widest - r.left;
            right = r.widest;
        }
        const std::uint32_t wanted8 = RoundUpToStep(wanted);
        if (static_cast<std::int32_t>(right - wanted8) >= 0) {
            p.width = wanted8;
            p.x = right - wanted8;
        } else {
            p.width = RoundDownToStep(wanted);
            p.x = right - p.width;
        }
        // A mirrored line starts at the window's right edge. Pixels left of the window that
        // the alignment added come last and are not delivered; what the area cut off (beyond
        // its right edge, or short of the left one) is padded at the end.
        const std::uint32_t delivered = p.width < wanted ? p.width : wanted;
        p.padPixels = r.width - delivered;
        return p;
    }
    const std::uint32_t width8 = RoundUpToStep(r.width);
    if (static_cast<std::uint64_t>(r.left) + width8 > r.widest) {
        p.width = RoundDownToStep(r.widest - r.left);
        p.padPixels = r.width - p.width;
    } else {
        p.width = width8;
        p.padPixels = r.mirrorRequested && !r.mirrorCorrectionOff ? width8 - r.width : 0;
        p.skipLeading = r.mirrorRequested;
    }
    return p;
}

}  // namespace tarnwick
