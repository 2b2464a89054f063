// Compares a delivered page with the expected lines, reporting the first difference.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "page_scan.h"

namespace tarnwick::e2e {

// The expected pixel bytes of line y.
using LineExpectation = std::function<std::vector<std::uint8_t>(std::uint32_t y)>;

// Every line of the page complete, the caller's memory untouched outside its buffers, and
// the pixel bytes of every line as expected.
::testing::AssertionResult PageMatches(const DeliveredPage& page, std::uint32_t height,
                                       const LineExpectation& expected);

// The same with the expectation of a format drawn from the chart's samples.
::testing::AssertionResult PageMatches(const DeliveredPage& page, const ChartSamples& samples, const Format& format,
                                       std::uint32_t layout, std::uint32_t width, bool invert = false);

}  // namespace tarnwick::e2e
