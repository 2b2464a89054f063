// One page through the driver's exports from a freshly switched-on simulated scanner, the
// delivered lines put back into page order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart_samples.h"
#include "expected_lines.h"
#include "tarnwick/record.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick::e2e {

struct PageRequest {
    std::string profile;
    Format format;
    std::uint32_t layout = TARNWICK_LAYOUT_TOP_DOWN_RGB;
    Window window;
    // Options the caller sets in the record after the page's window and format.
    std::function<void(ScannerRecord&)> options;
};

struct DeliveredPage {
    bool opened = false;
    bool complete = false;
    bool memoryIntact = false;  // no write outside the caller's buffers and records
    std::int32_t scanError = 0;
    std::uint32_t lineBytes = 0;
    std::vector<std::vector<std::uint8_t>> lines;  // top line first, whatever the layout
};

DeliveredPage ScanThroughExports(const PageRequest& request);

// Layouts 1 and 3 fill a call's buffer top-down, the others bottom-up.
inline bool IsTopDown(std::uint32_t layout) { return layout == 1 || layout == 3; }

}  // namespace tarnwick::e2e
