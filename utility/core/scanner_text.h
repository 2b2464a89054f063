#pragma once

#include <cstddef>
#include <string>

namespace ostrel {

// A scanner description as stored with a default scanner holds at most 79 bytes.
inline constexpr std::size_t kMaxDescriptionLength = 79;

// Tells whether a byte starts a two-byte character in the system's code page.
using LeadBytePredicate = bool (*)(unsigned char byte);

// Cuts a description in the system's code page to at most 79 bytes without splitting a
// two-byte character, so that an overlong description still names the scanner consistently.
std::string ShortenDescription(std::string description, LeadBytePredicate isLeadByte);

}  // namespace ostrel
