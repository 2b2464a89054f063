// Memory for prepared rows: equal-sized rows carved out of large chunks rather than one
// allocation each. A chunk is faulted in with few page faults where the system offers huge
// pages, which matters when a fresh scanner prepares tens of megabytes of lines for a page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessport_sim {

class RowArena {
public:
    // At most `chunkLimit` chunks are taken: past them NewRow throws std::bad_alloc, as when
    // memory runs out (the simulator's memory-chunks option).
    explicit RowArena(std::size_t chunkLimit = SIZE_MAX) : chunkLimit_(chunkLimit) {}

    // Sets the size of every row handed out from now on and gives back all rows.
    void Reset(std::size_t rowBytes);
    // A new row of the current size; valid until the next Reset.
    std::uint8_t* NewRow();

private:
    struct ChunkFree {
        void operator()(std::uint8_t* chunk) const;
    };

    std::size_t chunkLimit_;
    std::size_t rowBytes_ = 0;
    std::size_t chunkBytes_ = 0;  // a multiple of the huge-page size that holds at least one row
    std::vector<std::unique_ptr<std::uint8_t, ChunkFree>> chunks_;
    std::size_t usedInLast_ = 0;
};

}  // namespace tessport_sim
