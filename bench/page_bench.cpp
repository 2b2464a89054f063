// Whole-page speed: an A4 page at 600 dpi in 24-bit colour, from the simulated scanner through
// the driver's exports into the caller's buffer (no encoding), for an ESC and an FS scanner.
// Reports megabytes per second and the page time as a multiple of one memcpy of the page's
// bytes (goal: at most 3).
// Run: page_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver_library.h"
#include "scanner_session.h"

namespace {

using namespace tarnscan;
using Clock = std::chrono::steady_clock;

// Takes the rows and keeps nothing: the page ends in the caller's transfer buffer.
class DiscardingWriter final : public ImageWriter {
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

CommandLine A4ColourAt600() {
    CommandLine options;
    options.mode = ScanMode::Color;
    options.resolution = 600;
    options.area.width = 210.0;
    options.area.height = 297.0;
    return options;
}

// The fastest of a few copies of `bytes` between two buffers that were touched before.
double MemcpySeconds(std::size_t bytes) {
    std::vector<std::uint8_t> source(bytes, 0x5A);
    std::vector<std::uint8_t> target(bytes, 0);
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void BM_A4ColourPage600(benchmark::State& state, const char* profile) {
    std::string error;
    std::unique_ptr<ScannerStack> stack = ScannerStack::Load(profile, "", error);
    if (!stack) {
        state.SkipWithError(("driver: " + error).c_str());
        return;
    }
    ScannerSession session(stack->Api());
    const CommandLine options = A4ColourAt600();
    if (!session.Open(error) || !session.Prepare(options, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    DiscardingWriter writer;
    double pageSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (session.ScanPage(writer, nullptr, [] { return false; }, error) != PageOutcome::Complete) {
            state.SkipWithError(error.c_str());
            return;
        }
        pageSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const std::size_t pageBytes = writer.Bytes();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pageBytes));
    state.counters["page_MB"] = static_cast<double>(pageBytes) / 1e6;
    state.counters["x_memcpy"] = pageSeconds / static_cast<double>(state.iterations()) / MemcpySeconds(pageBytes);
}

BENCHMARK_CAPTURE(BM_A4ColourPage600, esc_b8, "esc-b8")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_A4ColourPage600, fs_b8, "fs-b8")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
