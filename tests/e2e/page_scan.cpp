#include "page_scan.h"

#include "sim_caller.h"

namespace tarnwick::e2e {

DeliveredPage ScanThroughExports(const PageRequest& request) {
    DeliveredPage page;
    const Window& w = request.window;
    // An origin the FS record cannot state in hundredths of an inch would scan another window.
    if (w.dpi == 0 || (w.left * 100) % w.dpi != 0 || (w.top * 100) % w.dpi != 0) return page;
    reliability::SimCaller caller;
    if (!caller.Attach(request.profile) || caller.Open() != 1) return page;
    page.opened = true;

    reliability::PageSpec spec;
    spec.pixelType = request.format.pixelType;
    spec.reduceDepth = request.format.reduceDepth ? 1 : 0;
    spec.width = request.window.width;
    spec.height = request.window.height;
    spec.layout = request.layout;
    caller.SetPage(spec);
    ScannerRecord& record = caller.Record();
    record.resolution = static_cast<std::uint16_t>(w.dpi);
    // The ESC engine takes the origin in pixels, the FS engine in hundredths of an inch.
    record.imageLeft = w.left;
    record.imageTop = w.top;
    record.areaLeft = w.left * 100 / w.dpi;
    record.areaTop = w.top * 100 / w.dpi;
    if (request.options) request.options(record);

    const reliability::PageResult result = caller.ScanPreparedPage(spec);
    page.complete = result.complete;
    page.scanError = caller.Driver().GetScanError();
    page.memoryIntact = caller.MemoryIntact();
    page.lineBytes = result.lineBytes;
    std::size_t first = 0;
    for (const std::uint32_t count : result.linesPerCall) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t slot = IsTopDown(request.layout) ? i : count - 1 - i;
            const auto begin = result.lines.begin() + static_cast<std::ptrdiff_t>((first + slot) * result.lineBytes);
            page.lines.emplace_back(begin, begin + result.lineBytes);
        }
        first += count;
    }
    return page;
}

}  // namespace tarnwick::e2e
