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
#include <ctime>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver_library.h"
#include "scanner_session.h"
#include "system.h"

#ifndef TIMING_PORT
#error "TIMING_PORT must name the timing port library"
#endif

namespace {

using namespace tarnwick::source;
// CPU time of the calling thread: the page runs in one thread, and other processes on the
// machine do not inflate it. (A system call here: read once per page, not per exchange.)
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Takes the rows and keeps nothing: the page ends in the caller's transfer buffer.
class DiscardingWriter final : public PageSink {
public:
    bool Begin(const ImageFormat& format) override {
        rowBytes_ = RowBytes(format);
        bytes_ = 0;
        return true;
    }
    bool WriteRow(const std::uint8_t* row) override {
        benchmark::DoNotOptimize(row[0]);
        bytes_ += rowBytes_;
        return true;
    }
    bool Finish() override { return true; }
    std::size_t Bytes() const { return bytes_; }

private:
    std::size_t rowBytes_ = 0;
    std::size_t bytes_ = 0;
};

ScanSettings A4ColourAt600() {
    ScanSettings options;
    options.mode = ScanMode::Color;
    options.resolution = 600;
    options.area.width = 210.0;
    options.area.height = 297.0;
    return options;
}

// The fastest of a few copies of `bytes` between two buffers that were touched before.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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
    const ScanSettings options = A4ColourAt600();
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
