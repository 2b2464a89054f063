/*
 * Hands out equal-sized rows by moving an offset through large chunks, and gives them back only
 * all together. Reset has to run before NewRow, since it sets the row and chunk sizes.
 */
#include "row_arena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tessport_sim {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kChunkBytes = 4 * kHugePage;

std::uint8_t* AllocateChunk(std::size_t bytes) {
#if defined(_WIN32)
    void* chunk = _aligned_malloc(bytes, kHugePage);
#else
    // aligned_alloc expects a size that is a multiple of the alignment, which Reset's rounding
    // provides.
    void* chunk = std::aligned_alloc(kHugePage, bytes);
#endif
    if (chunk == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(chunk, bytes, MADV_HUGEPAGE);  // advice only: without huge pages the chunk still works
#endif
    return static_cast<std::uint8_t*>(chunk);
}

}  // namespace

void RowArena::ChunkFree::operator()(std::uint8_t* chunk) const {
#if defined(_WIN32)
    _aligned_free(chunk);
#else
    std::free(chunk);
#endif
}

void RowArena::Reset(std::size_t rowBytes) {
    chunks_.clear();
    rowBytes_ = rowBytes;
    // Rows up to 8 MiB get 8 MiB chunks; a 9 MiB row rounds up to a 10 MiB chunk.
    chunkBytes_ = std::max(kChunkBytes, (rowBytes + kHugePage - 1) / kHugePage * kHugePage);
    usedInLast_ = 0;
}

std::uint8_t* RowArena::NewRow() {
    // A row never spans two chunks; a tail too short for one is left unused.
    if (chunks_.empty() || chunkBytes_ - usedInLast_ < rowBytes_) {
        if (chunks_.size() >= chunkLimit_) throw std::bad_alloc();
        chunks_.emplace_back(AllocateChunk(chunkBytes_));
        usedInLast_ = 0;
    }
    std::uint8_t* row = chunks_.back().get() + usedInLast_;
    usedInLast_ += rowBytes_;
    return row;
}

}  // namespace tessport_sim
