// A whole flatbed page through each engine, then the driver closed and unloaded: run under
// valgrind (linux preset) or LeakSanitizer (linux-asan preset), any byte the driver keeps
// after its unload, or touches wrongly on the way, fails the test.
#include <cstdio>

#include "sim_caller.h"

namespace {

using tarnwick::reliability::PageSetup;
using tarnwick::reliability::SimCaller;

// The whole A4 flatbed of the simulated scanners at 100 dpi, in 24-bit colour.
constexpr PageSetup kWholePage{5, 0, 850, 1169, 2};

bool ScanWholePage(const char* profile) {
    SimCaller caller;
    if (!caller.Attach(profile) || caller.Open() != 1) {
        std::fprintf(stderr, "%s: the scanner did not open\n", profile);
        return false;
    }
    const tarnwick::reliability::PageResult page = caller.ScanPage(kWholePage);
    const std::size_t expected = std::size_t{kWholePage.height} * page.lineBytes;
    caller.Driver().CloseScanner(0);
    caller.Detach();
    if (!page.complete || expected == 0 || page.lines.size() != expected || !caller.MemoryIntact()) {
        std::fprintf(stderr, "%s: the page did not arrive whole\n", profile);
        return false;
    }
    std::printf("%s: %zu bytes\n", profile, page.lines.size());
    return true;
}

}  // namespace

int main() {
    const bool esc = ScanWholePage("esc-b8");
    const bool fs = ScanWholePage("fs-b8");
    return esc && fs ? 0 : 1;
}
