// Whole-page speed: an A4 page at 600 dpi in 24-bit colour, from the simulated scanner through
// the driver's exports into the caller's buffer (no encoding), for an ESC and an FS scanner.
// Reports megabytes per second and the page time as a multiple of one memcpy of the page's
// bytes (goal: at most 3), in CPU time of the scanning thread: for the whole page (x_memcpy) and
// for the page without the share spent inside the simulator, which prepares the chart's lines and
// copies them into its blocks (sim_share; driver_x_memcpy: the driver and the caller's loop). The
// port library is a timing shim over the simulator (timing_port.cpp).
// Every run of the benchmark switches on a fresh scanner: its first page includes preparing the
// lines, the following pages of the run are copies of them.
// Run: page_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true (mostly
// repeated pages); page_bench --benchmark_min_time=0 --benchmark_repetitions=5 (first pages only)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver_library.h"
#include "bench_pages.h"
#include "scanner_session.h"
#include "system.h"

#ifndef TIMING_PORT
#error "TIMING_PORT must name the timing port library"
#endif

namespace {

using namespace tarnwick::source;
using tarnwick::bench::A4Colour;
using tarnwick::bench::DiscardingWriter;
using tarnwick::bench::ThreadSeconds;
using tarnwick::bench::WallSeconds;

// The fastest of a few copies of `bytes` between two buffers that were touched before.
double MemcpySeconds(std::size_t bytes) {
    std::vector<std::uint8_t> source(bytes, 0x5A);
    std::vector<std::uint8_t> target(bytes, 0);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const double start = ThreadSeconds();
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
        best = std::min(best, ThreadSeconds() - start);
    }
    return best;
}

void BM_A4ColourPage600(benchmark::State& state, const char* profile) {
    std::string error;
    // Loaded for the whole run and before the driver: the simulator stays loaded once loaded
    // (dlclose cannot unload it), and the driver's load by the port library's name must keep
    // finding this shim ahead of it.
    static const LoadedLibrary timingPort(os::OpenLibrary(TIMING_PORT, true, error));
    if (timingPort.Handle() == nullptr) {
        state.SkipWithError(("timing port: " + error).c_str());
        return;
    }
    auto portSeconds = reinterpret_cast<double (*)()>(os::LibrarySymbol(timingPort.Handle(), "TimingPortSeconds"));
    os::SetEnvironment("TESSPORT_SIM", profile);
    std::unique_ptr<ScannerStack> stack = ScannerStack::Load(TIMING_PORT, "", error);
    if (!stack) {
        state.SkipWithError(("driver: " + error).c_str());
        return;
    }
    ScannerSession session(stack->Api());
    const ScanSettings options = A4Colour(600);
    if (!session.Open(error) || !session.Prepare(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    DiscardingWriter writer;
    double pageCpuSeconds = 0;
    double pageWallSeconds = 0;
    const double portSecondsBefore = portSeconds();
    for (auto _ : state) {
        const double cpuStart = ThreadSeconds();
        const double wallStart = WallSeconds();
        if (session.ScanPage(writer, nullptr, [] { return false; }, error) != PageOutcome::Complete) {
            state.SkipWithError(error.c_str());
            return;
        }
        pageWallSeconds += WallSeconds() - wallStart;
        pageCpuSeconds += ThreadSeconds() - cpuStart;
    }
    const double simulatorShare = (portSeconds() - portSecondsBefore) / pageWallSeconds;
    const double pages = static_cast<double>(state.iterations());
    const std::size_t pageBytes = writer.Bytes();
    const double memcpySeconds = MemcpySeconds(pageBytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pageBytes));
    state.counters["page_MB"] = static_cast<double>(pageBytes) / 1e6;
    state.counters["x_memcpy"] = pageCpuSeconds / pages / memcpySeconds;
    state.counters["sim_share"] = simulatorShare;
    state.counters["driver_x_memcpy"] = pageCpuSeconds * (1 - simulatorShare) / pages / memcpySeconds;
}

BENCHMARK_CAPTURE(BM_A4ColourPage600, esc_b8, "esc-b8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_A4ColourPage600, fs_b8, "fs-b8")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
