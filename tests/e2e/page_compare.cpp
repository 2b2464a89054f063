/*
 * Judges a delivered page in stages and returns at the first failure, so the message names the
 * earliest cause. The scan's own status comes first, then the line count, then the bytes of each
 * line. The overload that takes samples only supplies an expectation built with ExpectedLine and
 * hands over to the general one.
 */
#include "page_compare.h"

#include <algorithm>

namespace tarnwick::e2e {

::testing::AssertionResult PageMatches(const DeliveredPage& page, std::uint32_t height,
                                       const LineExpectation& expected) {
    if (!page.opened) return ::testing::AssertionFailure() << "the scanner did not open";
    if (!page.complete) {
        return ::testing::AssertionFailure() << "the page did not complete (driver error " << page.scanError
                                             << ", " << page.lines.size() << " lines delivered)";
    }
    if (!page.memoryIntact) return ::testing::AssertionFailure() << "the driver wrote outside the caller's buffers";
    // The count must match before the loop below, which indexes page.lines by y.
    if (page.lines.size() != height) {
        return ::testing::AssertionFailure() << page.lines.size() << " lines delivered, " << height << " asked for";
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::vector<std::uint8_t> want = expected(y);
        const std::vector<std::uint8_t>& got = page.lines[y];
        // Up to three extra bytes are accepted as rounding: 61 pixel bytes allow a line length of
        // 61 to 64. The lower bound also keeps the comparison below inside the delivered line.
        if (page.lineBytes < want.size() || page.lineBytes >= want.size() + 4) {
            return ::testing::AssertionFailure() << "line length " << page.lineBytes << " for " << want.size()
                                                 << " pixel bytes";
        }
        // Only the wanted bytes are compared, so the contents of the rounding bytes do not matter.
        const auto mismatch = std::mismatch(want.begin(), want.end(), got.begin());
        if (mismatch.first != want.end()) {
            const auto at = mismatch.first - want.begin();
            return ::testing::AssertionFailure() << "line " << y << " byte " << at << ": delivered "
                                                 << int{*mismatch.second} << ", expected " << int{*mismatch.first};
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PageMatches(const DeliveredPage& page, const ChartSamples& samples, const Format& format,
                                       std::uint32_t layout, std::uint32_t width, bool invert) {
    return PageMatches(page, samples.height,
                       [&](std::uint32_t y) { return ExpectedLine(samples, y, format, layout, width, invert); });
}

}  // namespace tarnwick::e2e
