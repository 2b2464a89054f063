// Pages (A4 at 150 dpi in 24-bit colour, 6.5 MB, with the caller layer's own transfer sizes)
// from the simulated scanner through the caller layer, the driver, the USB port library, libusb
// and the kernel's usbdevfs interface as umockdev emulates it (the tests' emulated scanner).
// Reports:
//   - with a scanner of limited speed (one 512-byte packet every interval-us): how often and
//     how long per page the scanner had data to send and no IN transfer queued (what a scanner
//     without a large buffer stops its carriage for), against the page's time;
//   - with a scanner as fast as the host reads: the CPU time of the scanning thread per megabyte
//     of image data, the whole path from DDRead to the lines the driver hands out, and that
//     time as a share of the 28.6 ms one megabyte takes at 35 MB/s on USB 2.0.
// The emulation answers each usbdevfs request over a socket to umockdev's handler thread, so
// the CPU figure is an upper bound of what the port costs over a real kernel.
// Run (umockdev's preload library must be in the process from its start):
//   LD_PRELOAD=libumockdev-preload.so.0 build/linux/bench/usb_stream_bench [pages] [interval-us]
#include <tessport/tessport.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver_library.h"
#include "bench_pages.h"
#include "scanner_session.h"
#include "usb_test_bed.h"

namespace {

using namespace tarnwick;

using bench::A4Colour;
using bench::DiscardingWriter;
using bench::ThreadSeconds;
using bench::WallSeconds;

using namespace tarnwick::source;

struct Run {
    double megabytes = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    std::uint32_t waits = 0;
    double waitedSeconds = 0;
};

// `pages` pages from a freshly plugged scanner; false when one failed.
bool ScanPages(const std::string& profile, std::uint32_t intervalUs, int pages, Run& run) {
    usb_test::UsbTestBed bed;
    usb_test::Plug plug;
    plug.profile = profile;
    plug.framing.packetIntervalUs = intervalUs;
    if (!bed.PlugIn(plug)) return false;
    // The driver's attach runs inside dlopen and waits for the handler's thread; one exchange
    // first lets the preload library look up what it wraps (see port/usb/README.md).
    const std::uint8_t reset[] = {0x1B, '@'};
    std::uint8_t ack = 0;
    DDInit(0, "", "", 0, "");
    if (DDOpen() != 0 || DDWrite(reset, 2) != 0 || DDRead(&ack, 1) != 0) return false;
    DDClose(0);
    std::string error;
    {
        const std::unique_ptr<ScannerStack> stack = ScannerStack::Load("usb", "", error);
        if (!stack) return false;
        ScannerSession session(stack->Api());
        if (!session.Open(error) || !session.Prepare(A4Colour(150), error)) return false;
        DiscardingWriter sink;
        const std::uint32_t waitsBefore = bed.Scanner().WaitsWithoutTransfer();
        const auto waitedBefore = bed.Scanner().WaitedWithoutTransfer();
        for (int page = 0; page < pages; ++page) {
            const double wall = WallSeconds();
            const double cpu = ThreadSeconds();
            if (session.ScanPage(sink, nullptr, [] { return false; }, error) != PageOutcome::Complete) return false;
            run.cpuSeconds += ThreadSeconds() - cpu;
            run.wallSeconds += WallSeconds() - wall;
        }
        run.megabytes += static_cast<double>(sink.TotalBytes()) / 1e6;
        run.waits += bed.Scanner().WaitsWithoutTransfer() - waitsBefore;
        run.waitedSeconds += std::chrono::duration<double>(bed.Scanner().WaitedWithoutTransfer() - waitedBefore).count();
    }
    DDExit();
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (!usb_test::InMockEnvironment()) {
        std::fprintf(stderr, "usb_stream_bench: run with umockdev's preload library (LD_PRELOAD)\n");
        return 77;
    }
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", usb_test::kVendor, usb_test::kProduct);
    setenv("TESSPORT_USB", ids, 1);
    const int pages = argc > 1 ? std::atoi(argv[1]) : 3;
    const auto intervalUs = static_cast<std::uint32_t>(argc > 2 ? std::atoi(argv[2]) : 50);
    constexpr double kUsb2SecondsPerMegabyte = 1.0 / 35.0;
    for (const char* profile : {"esc-b8", "fs-b8"}) {
        Run limited;
        Run fast;
        if (!ScanPages(profile, intervalUs, pages, limited) || !ScanPages(profile, 0, pages, fast)) {
            std::fprintf(stderr, "%s: a page failed\n", profile);
            return 1;
        }
        std::printf("%-7s %d pages of %.2f MB, a packet every %u us: %u waits without a queued transfer, "
                    "%.2f ms waited per page (%.2f %% of the page's %.0f ms)\n",
                    profile, pages, limited.megabytes / pages, intervalUs, limited.waits,
                    1e3 * limited.waitedSeconds / pages, 100 * limited.waitedSeconds / limited.wallSeconds,
                    1e3 * limited.wallSeconds / pages);
        const double cpuPerMegabyte = fast.cpuSeconds / fast.megabytes;
        std::printf("%-7s as fast as read: %.2f ms CPU per MB, %.2f %% of USB 2.0 time at 35 MB/s (%.1f MB/s)\n",
                    profile, 1e3 * cpuPerMegabyte, 100 * cpuPerMegabyte / kUsb2SecondsPerMegabyte,
                    fast.megabytes / fast.wallSeconds);
    }
    return 0;
}
