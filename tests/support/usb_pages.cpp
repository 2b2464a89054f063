/*
 * Checks a page scanned through the driver against a chart rendered directly for the same profile,
 * window and format. The raw result is first cut into lines by Delivered, then handed to
 * PageMatches with the rendering.
 */
#include "usb_pages.h"

#include "chart_samples.h"
#include "page_compare.h"

namespace tarnwick::usb_pages {

namespace {

e2e::DeliveredPage Delivered(reliability::SimCaller& caller, const reliability::PageResult& result) {
    e2e::DeliveredPage page;
    page.opened = true;
    page.complete = result.complete;
    // Read from the driver now, so call this before anything else that could change its last
    // error.
    page.scanError = caller.Driver().GetScanError();
    page.memoryIntact = caller.MemoryIntact();
    page.lineBytes = result.lineBytes;
    // A zero lineBytes would never advance, hence the check. Only whole lines are taken: 400 bytes
    // at 192 a line give two lines, and the last 16 are dropped.
    for (std::size_t at = 0; result.lineBytes != 0 && at + result.lineBytes <= result.lines.size();
         at += result.lineBytes) {
        page.lines.emplace_back(result.lines.begin() + static_cast<std::ptrdiff_t>(at),
                                result.lines.begin() + static_cast<std::ptrdiff_t>(at + result.lineBytes));
    }
    return page;
}

}  // namespace

reliability::PageSetup SetupFor(const e2e::Format& format) {
    reliability::PageSetup setup;
    setup.pixelType = format.pixelType;
    setup.reduceDepth = format.reduceDepth ? 1 : 0;
    return setup;
}

::testing::AssertionResult IsStandardPage(reliability::SimCaller& caller, const reliability::PageResult& result,
                                          const std::string& profile, const e2e::Format& format) {
    const e2e::Window window{reliability::kPageDpi, 0, 0, reliability::kPageWidth, reliability::kPageHeight};
    const e2e::ChartSamples samples = e2e::RenderChart(profile, window, e2e::ScannerRendering(format));
    return e2e::PageMatches(Delivered(caller, result), samples, format, 1, window.width);
}

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.profile; }

// "esc-b8" gives "esc"; a profile without a hyphen is returned whole, since substr accepts npos as
// a length.
std::string EngineName(const EngineCase& c) { return c.profile.substr(0, c.profile.find('-')); }

}  // namespace tarnwick::usb_pages
