// The caller's progress callback during a page, as both engines call it.
#pragma once

#include <cstdint>

#include "tarnwick/tarnwick.h"

namespace tarnwick {

// The percentage of a page's lines done; an empty page counts as done.
inline std::uint32_t PagePercent(std::uint64_t linesDone, std::uint32_t height) {
    return height != 0 ? static_cast<std::uint32_t>(linesDone * 100 / height) : 100;
}

// On every `every`-th line of a PMAcquireImage call (its first included), tells the callback,
// when there is one, the percentage of the page done before that line.
inline void ReportLineProgress(PMProgressCallback callback, std::uint32_t every, std::uint32_t lineOfCall,
                               std::uint64_t linesDone, std::uint32_t height) {
    if (callback != nullptr && lineOfCall % every == 0) callback(PagePercent(linesDone, height));
}

}  // namespace tarnwick
