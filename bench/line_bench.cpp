// Each line routine on a 5100-pixel line (a letter-size line at 600 dpi), in bytes delivered
// per second. Every routine has a memcpy of its output size registered beside it, and where
// libyuv has the same operation that runs beside it too; after the run a summary gives each
// routine's median against those partners.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lines/line_routines.h"

#if TARNWICK_BENCH_LIBYUV
#include <libyuv.h>
#endif

namespace {

using tarnwick::RawLine;

constexpr std::int32_t kPixels = 5100;

using Routine = std::function<void(const RawLine&, std::uint8_t*)>;

struct RoutineCase {
    std::string name;
    std::size_t rawBytesPerPlane;
    std::size_t outBytes;
    Routine routine;
    std::string libyuvPartner;  // empty when libyuv has no such operation
};

std::vector<RoutineCase> Cases() {
    const std::size_t n = kPixels;
    return {
        {"CopyLineBilevel", n, n, [](const RawLine& l, std::uint8_t* o) { CopyLineBilevel(l, o, 0, 0); }, ""},
        {"CopyLineBilevel/invert", n, n, [](const RawLine& l, std::uint8_t* o) { CopyLineBilevel(l, o, 0, 1); }, ""},
        {"CopyLineGray8", n, n, [](const RawLine& l, std::uint8_t* o) { CopyLineGray8(l, o, 0, 0); }, ""},
        {"CopyLineGray8/pad16", n - 16, n, [](const RawLine& l, std::uint8_t* o) { CopyLineGray8(l, o, 16, 0); }, ""},
        {"CopyLineGray8/skip16", n + 16, n, [](const RawLine& l, std::uint8_t* o) { CopyLineGray8(l, o, 16, 1); }, ""},
        {"CopyLineGray16", 2 * n, 2 * n, [](const RawLine& l, std::uint8_t* o) { CopyLineGray16(l, o, 0, 0); }, ""},
        {"MapLineGray8", n, n, [](const RawLine& l, std::uint8_t* o) { MapLineGray8(l, o, 0); }, ""},
        {"UnpackLine12", 3 * n / 2, 2 * n, [](const RawLine& l, std::uint8_t* o) { UnpackLine12(l, o, 0); }, ""},
        {"CopyLineRgb24", 3 * n, 3 * n, [](const RawLine& l, std::uint8_t* o) { CopyLineRgb24(l, o, 0, 0); }, ""},
        {"CopyLineRgb24/pad16", 3 * (n - 16), 3 * n,
         [](const RawLine& l, std::uint8_t* o) { CopyLineRgb24(l, o, 0, 16); }, ""},
        {"CopyLineRgb24/swap", 3 * n, 3 * n, [](const RawLine& l, std::uint8_t* o) { CopyLineRgb24(l, o, 1, 0); },
         "RAWToRGB24"},
        {"CopyLineRgb48", 6 * n, 6 * n, [](const RawLine& l, std::uint8_t* o) { CopyLineRgb48(l, o, 0, 0, 0); }, ""},
        {"CopyLineRgb48/swap", 6 * n, 6 * n, [](const RawLine& l, std::uint8_t* o) { CopyLineRgb48(l, o, 1, 0, 0); },
         ""},
        {"CopyLineRgb48/reduce", 6 * n, 3 * n,
         [](const RawLine& l, std::uint8_t* o) { CopyLineRgb48(l, o, 0, 0, 1); }, "Convert16To8Plane"},
        {"CopyLineRgb48/reduce+swap", 6 * n, 3 * n,
         [](const RawLine& l, std::uint8_t* o) { CopyLineRgb48(l, o, 1, 0, 1); }, "Convert16To8Plane"},
        {"MapLineColorCube", n / 2, n, [](const RawLine& l, std::uint8_t* o) { MapLineColorCube(l, o, 0, 0); }, ""},
    };
}

std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(n);
    std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<std::uint8_t>(random()); });
    return bytes;
}

// The buffers of one case, allocated alike for the routine and its memcpy partner so that
// both move data between the same kind of blocks. Plane 1 is large enough to be memcpy's
// source as well.
struct LineBuffers {
    explicit LineBuffers(const RoutineCase& c)
        : plane1(RandomBytes(std::max(c.rawBytesPerPlane, c.outBytes), 1)),
          plane2(RandomBytes(c.rawBytesPerPlane, 2)),
          plane3(RandomBytes(c.rawBytesPerPlane, 3)),
          out(c.outBytes) {}
    RawLine Line() const { return RawLine{kPixels, plane1.data(), plane2.data(), plane3.data()}; }

    std::vector<std::uint8_t> plane1;
    std::vector<std::uint8_t> plane2;
    std::vector<std::uint8_t> plane3;
    std::vector<std::uint8_t> out;
};

void RunRoutine(benchmark::State& state, const RoutineCase& c) {
    LineBuffers buffers(c);
    const RawLine line = buffers.Line();
    for (auto _ : state) {
        c.routine(line, buffers.out.data());
        benchmark::DoNotOptimize(buffers.out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.outBytes));
}

void RunMemcpy(benchmark::State& state, const RoutineCase& c) {
    LineBuffers buffers(c);
    for (auto _ : state) {
        std::memcpy(buffers.out.data(), buffers.plane1.data(), c.outBytes);
        benchmark::DoNotOptimize(buffers.out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.outBytes));
}

#if TARNWICK_BENCH_LIBYUV
// libyuv's operation for a case, run on the same line; the first pass checks that it gives
// the routine's own bytes, so that both sides do the same work.
void RunLibyuv(benchmark::State& state, const RoutineCase& c) {
    LineBuffers buffers(c);
    const std::vector<std::uint8_t>& raw = buffers.plane1;
    std::vector<std::uint8_t>& out = buffers.out;
    std::vector<std::uint8_t> ours(c.outBytes);
    c.routine(buffers.Line(), ours.data());
    const bool swapped = c.name.find("swap") != std::string::npos;
    if (c.libyuvPartner == "RAWToRGB24") {
        auto run = [&] { libyuv::RAWToRGB24(raw.data(), 3 * kPixels, out.data(), 3 * kPixels, kPixels, 1); };
        run();
        if (out != ours) {
            state.SkipWithError("RAWToRGB24 differs from CopyLineRgb24 with swap");
        }
        for (auto _ : state) {
            run();
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    } else {
        // Sixteen-bit samples to their high bytes (scale 256: (v * 256) >> 16). libyuv keeps
        // the sample order; the swapped variant is compared with the same plain reduction.
        std::vector<std::uint16_t> samples(3 * kPixels);
        std::memcpy(samples.data(), raw.data(), 2 * samples.size());
        auto run = [&] { libyuv::Convert16To8Plane(samples.data(), 3 * kPixels, out.data(), 3 * kPixels, 256,
                                                   3 * kPixels, 1); };
        run();
        if (!swapped && out != ours) {
            state.SkipWithError("Convert16To8Plane differs from CopyLineRgb48 with reduce");
        }
        for (auto _ : state) {
            run();
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.outBytes));
}
#endif

std::string MemcpyName(const RoutineCase& c) {
    return c.name + "/memcpy";
}

std::string LibyuvName(const RoutineCase& c) {
    return c.name + "/libyuv:" + c.libyuvPartner;
}

// Passes everything to the console and keeps each benchmark's bytes per second: the median
// aggregate when repetitions were asked for, the single run otherwise.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.error_occurred || rate == run.counters.end()) {
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || run.run_type == Run::RT_Iteration) {
                auto& entry = rates_[run.run_name.function_name];
                if (median || !entry.fromMedian) {
                    entry = {rate->second.value, median};
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Rate in bytes per second, 0 when the benchmark did not run.
    double Rate(const std::string& name) const {
        const auto found = rates_.find(name);
        return found == rates_.end() ? 0.0 : found->second.bytesPerSecond;
    }

private:
    struct Entry {
        double bytesPerSecond = 0.0;
        bool fromMedian = false;
    };
    std::map<std::string, Entry> rates_;
};

void PrintSummary(const SummaryReporter& reporter, const std::vector<RoutineCase>& cases) {
    std::printf("\n%-28s %12s %12s %8s %12s %10s\n", "routine (5100 pixels)", "MB/s", "memcpy MB/s", "ratio",
                "libyuv MB/s", "vs libyuv");
    for (const RoutineCase& c : cases) {
        const double routine = reporter.Rate(c.name);
        const double memcpyRate = reporter.Rate(MemcpyName(c));
        if (routine == 0.0 || memcpyRate == 0.0) {
            continue;
        }
        std::printf("%-28s %12.0f %12.0f %8.2f", c.name.c_str(), routine / 1e6, memcpyRate / 1e6,
                    routine / memcpyRate);
        const double libyuv = c.libyuvPartner.empty() ? 0.0 : reporter.Rate(LibyuvName(c));
        if (libyuv > 0.0) {
            std::printf(" %12.0f %10.2f", libyuv / 1e6, routine / libyuv);
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<RoutineCase> cases = Cases();
    for (const RoutineCase& c : cases) {
        benchmark::RegisterBenchmark(c.name.c_str(), RunRoutine, c);
        benchmark::RegisterBenchmark(MemcpyName(c).c_str(), RunMemcpy, c);
#if TARNWICK_BENCH_LIBYUV
        if (!c.libyuvPartner.empty()) {
            benchmark::RegisterBenchmark(LibyuvName(c).c_str(), RunLibyuv, c);
        }
#endif
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter, cases);
    benchmark::Shutdown();
    return 0;
}
