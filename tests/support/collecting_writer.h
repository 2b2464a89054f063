// A page sink that keeps the rows of the last page, for tests of the caller layer's page loop.
#pragma once

#include <cstdint>
#include <vector>

#include "page_sink.h"

namespace tarnwick::test {

class CollectingWriter final : public source::PageSink {
public:
    bool Begin(const source::ImageFormat& format) override {
        format_ = format;
        rows_.clear();
        return true;
    }
    bool WriteRow(const std::uint8_t* row) override {
        rows_.emplace_back(row, row + RowBytes(format_));
        return true;
    }
    bool Finish() override {
        finished_ = true;
        return true;
    }

    source::ImageFormat format_;
    std::vector<std::vector<std::uint8_t>> rows_;
    bool finished_ = false;
};

}  // namespace tarnwick::test
