/*
 * Runs one page through a simulated caller and returns its lines from top to bottom. The record is
 * filled in a fixed order: page setup, then resolution and origin, then the request's own options.
 * After the scan, the buffer of each call is cut into lines and reversed where the layout is
 * bottom-up.
 */
#include "page_scan.h"

#include "sim_caller.h"

namespace tarnwick::e2e {

DeliveredPage ScanThroughExports(const PageRequest& request) {
    DeliveredPage page;
    const Window& w = request.window;
    // An origin the FS record cannot state in hundredths of an inch would scan another window.
    if (w.dpi == 0 || (w.left * 100) % w.dpi != 0 || (w.top * 100) % w.dpi != 0) return page;
    reliability::SimCaller caller;
    // Leaves opened false, which PageMatches reports before anything else.
    if (!caller.Attach(request.profile) || caller.Open() != 1) return page;
    page.opened = true;

    reliability::PageSetup pageSetup;
    pageSetup.pixelType = request.format.pixelType;
    pageSetup.reduceDepth = request.format.reduceDepth ? 1 : 0;
    pageSetup.width = request.window.width;
    pageSetup.height = request.window.height;
    pageSetup.layout = request.layout;
    caller.SetPage(pageSetup);
    ScannerRecord& record = caller.Record();
    record.resolution = static_cast<std::uint16_t>(w.dpi);
    // The ESC engine takes the origin in pixels, the FS engine in hundredths of an inch.
    record.imageLeft = w.left;
    record.imageTop = w.top;
    // At 50 dpi a top of 20 pixels becomes 40 hundredths. The check above guarantees that the
    // division leaves no remainder.
    record.areaLeft = w.left * 100 / w.dpi;
    record.areaTop = w.top * 100 / w.dpi;
    if (request.options) request.options(record);

    const reliability::PageResult result = caller.ScanPreparedPage(pageSetup);
    page.complete = result.complete;
    page.scanError = caller.Driver().GetScanError();
    page.memoryIntact = caller.MemoryIntact();
    page.lineBytes = result.lineBytes;
    // Index of the line at which the current call's share begins in result.lines.
    std::size_t first = 0;
    for (const std::uint32_t count : result.linesPerCall) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // Bottom-up order holds within one call and not across the page. With calls of 10, 10
            // and 3 lines, the first page line sits in slot 9 and the last call's first line in
            // slot 2.
            const std::uint32_t slot = IsTopDown(request.layout) ? i : count - 1 - i;
            const auto begin = result.lines.begin() + static_cast<std::ptrdiff_t>((first + slot) * result.lineBytes);
            page.lines.emplace_back(begin, begin + result.lineBytes);
        }
        first += count;
    }
    return page;
}

}  // namespace tarnwick::e2e
