// What the page benchmarks share: the clocks they read, the A4 colour page they scan and a sink
// that takes the page's rows and keeps nothing, so that a page ends in the caller's transfer buffer.
#pragma once

#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "scanner_session.h"

namespace tarnwick::bench {

// CPU time of the calling thread: the page runs in one thread, and other processes on the
// machine do not inflate it. (A system call here: read once per page, not per exchange.)
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline source::ScanSettings A4Colour(std::uint16_t resolution) {
    source::ScanSettings options;
    options.mode = source::ScanMode::Color;
    options.resolution = resolution;
    options.area.width = 210.0;
    options.area.height = 297.0;
    return options;
}

class DiscardingWriter final : public source::PageSink {
public:
    bool Begin(const source::ImageFormat& format) override {
        rowBytes_ = source::RowBytes(format);
        pageBytes_ = 0;
        return true;
    }
    bool WriteRow(const std::uint8_t* row) override {
        firstBytes_ += row[0];  // each row is read, so that its making cannot be left out
        pageBytes_ += rowBytes_;
        totalBytes_ += rowBytes_;
        return true;
    }
    bool Finish() override { return true; }
    // The last page's bytes, and those of every page so far.
    std::size_t Bytes() const { return pageBytes_; }
    std::size_t TotalBytes() const { return totalBytes_; }

private:
    std::size_t rowBytes_ = 0;
    std::size_t pageBytes_ = 0;
    std::size_t totalBytes_ = 0;
    std::uint8_t firstBytes_ = 0;
};

}  // namespace tarnwick::bench
