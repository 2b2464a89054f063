// The raw lines of a page, prepared once and copied out for every block that carries them.
// Image rows whose platen rows share a key (chart.h) share one prepared row, and prepared rows
// stay from page to page while the pages' lines are made alike: same source, resolution,
// columns, colour code, depth, mirror, threshold and tone (the window's rows may differ). The
// store holds at most one prepared row per distinct key, within a byte budget; rows beyond the
// budget are rendered each time they are needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "row_arena.h"
#include "scan_renderer.h"

namespace tessport_sim {

class PreparedLines {
public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{64} << 20;

    // `chunkLimit`: the arena's (row_arena.h).
    explicit PreparedLines(std::size_t budgetBytes = kDefaultBudgetBytes, std::size_t chunkLimit = SIZE_MAX)
        : budget_(budgetBytes), arena_(chunkLimit) {}

    // Starts a page made by `renderer`; keeps the prepared rows when its lines are made alike.
    void BeginPage(std::unique_ptr<ScanRenderer> renderer);
    std::uint32_t BytesPerLine() const { return renderer_ ? renderer_->BytesPerLine() : 0; }
    std::uint32_t LineCount() const { return renderer_ ? renderer_->LineCount() : 0; }
    // Raw line `line` (< LineCount()) of the current page, BytesPerLine() bytes, valid until the
    // next call.
    const std::uint8_t* Line(std::uint32_t line);
    // Bytes held by prepared rows.
    std::size_t StoredBytes() const { return storedBytes_; }

private:
    struct KeyHash {
        std::size_t operator()(const RowKey& key) const;
    };

    void Forget();
    const std::uint8_t* Row(std::uint32_t row);

    std::size_t budget_;
    std::unique_ptr<ScanRenderer> renderer_;
    std::size_t rowBytes_ = 0;  // all planes of an image row
    std::unordered_map<RowKey, std::uint32_t, KeyHash> slotOfKey_;
    RowArena arena_;
    std::vector<std::uint8_t*> slots_;  // rows in arena_, null until prepared (or over the budget)
    std::size_t storedBytes_ = 0;
    std::vector<std::uint32_t> slotOfRow_;  // for the rows of the current page
    std::vector<std::uint8_t> scratch_;     // a row over the budget
    std::uint32_t scratchSlot_ = UINT32_MAX;
};

}  // namespace tessport_sim
