// Rows from the arena are separate and whole, whatever their size against the arena's chunks,
// and stay so while further rows are carved out; a reset starts over with a new row size.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "row_arena.h"

namespace tessport_sim {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Takes `count` rows of `rowBytes`, fills each with its own byte and checks them all afterwards.
void ExpectRowsIntact(RowArena& arena, std::size_t rowBytes, std::size_t count) {
    arena.Reset(rowBytes);
    std::vector<std::uint8_t*> rows;
    for (std::size_t i = 0; i < count; ++i) {
        rows.push_back(arena.NewRow());
        std::memset(rows.back(), static_cast<int>(i + 1), rowBytes);
    }
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::vector<std::uint8_t> expected(rowBytes, static_cast<std::uint8_t>(i + 1));
        EXPECT_EQ(std::memcmp(rows[i], expected.data(), rowBytes), 0);
    }
}

TEST(RowArenaTest, RowsAreSeparateAcrossChunks) {
    struct Case {
        std::size_t rowBytes;
        std::size_t count;
    };
    const Case cases[] = {
        {15300, 1200},        // an A4 colour row at 600 dpi, beyond two chunks
        {1, 100},             // a one-byte row
        {8 * kMiB, 3},        // a row exactly a chunk
        {9 * kMiB + 1, 3},    // a row larger than a chunk
        {3 * kMiB - 1, 7},    // rows leaving a gap at the end of each chunk
    };
    RowArena arena;
    for (const Case& c : cases) {
        SCOPED_TRACE("row bytes " + std::to_string(c.rowBytes));
        ExpectRowsIntact(arena, c.rowBytes, c.count);
    }
}

TEST(RowArenaTest, RunsOutOfMemoryAtItsChunkLimitAndKeepsItsRows) {
    RowArena arena(2);
    const std::size_t rowBytes = 3 * kMiB;  // two rows a chunk
    ExpectRowsIntact(arena, rowBytes, 4);
    EXPECT_THROW(arena.NewRow(), std::bad_alloc);
    arena.Reset(rowBytes);  // the rows given back, the chunks are there again
    EXPECT_NE(arena.NewRow(), nullptr);
}

}  // namespace
}  // namespace tessport_sim
