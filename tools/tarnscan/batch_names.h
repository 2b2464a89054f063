// File names of a batch: a pattern with one %d (optionally %0Nd) for the page number.
#pragma once

#include <cstdint>
#include <string>

namespace tarnscan {

// False with a message when the pattern has no page number or something else after '%'.
bool CheckBatchPattern(const std::string& pattern, std::string& error);
// The name of page `page` (call after CheckBatchPattern).
std::string BatchFileName(const std::string& pattern, std::uint32_t page);
// The pattern given, or "out%d.png" (for the format's extension) when none is.
std::string BatchPattern(const std::string& given, const char* extension);

}  // namespace tarnscan
