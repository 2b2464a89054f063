/*
 * Builds names for temporary files and recognises them again. The matcher cuts an entry at the
 * mark, reads the process id and rebuilds the prefix with the function that makes such names, so
 * both agree on where a long name was cut, as long as they get the same maxNameLength.
 */
#include "temporary_name.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tarnscan {

namespace {

constexpr std::string_view kMark = ".tarnscan-";

bool IsSuffix(std::string_view text) {
    return text.size() == kTemporarySuffixLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The length of `name` cut to at most `length` bytes without splitting a UTF-8 character.
std::size_t CutLength(const std::string& name, std::size_t length) {
    // Past this test name[length] exists. The loop steps back while that byte is a UTF-8
    // continuation byte, so the cut falls before a whole character.
    if (length >= name.size()) return name.size();
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    return length;
}

}  // namespace

std::string TemporaryNamePrefix(const std::string& fileName, unsigned long processId, std::size_t maxNameLength) {
    const std::string tail = std::string(kMark) + std::to_string(processId) + "-";
    // The 1 is the leading dot. For process 1234 the tail has 15 characters, so fixed is 22 and a
    // limit of 255 leaves 233 bytes for the name.
    const std::size_t fixed = 1 + tail.size() + kTemporarySuffixLength;
    const std::size_t room = maxNameLength > fixed ? maxNameLength - fixed : 0;
    return "." + fileName.substr(0, CutLength(fileName, room)) + tail;
}

TemporaryNameMatch MatchTemporaryName(const std::string& entry, const std::string& fileName,
                                      std::size_t maxNameLength) {
    // The last mark counts, because the file name may contain the same text.
    const std::size_t mark = entry.rfind(kMark);
    if (mark == std::string::npos) return {};
    const std::string_view tail = std::string_view(entry).substr(mark + kMark.size());
    // Without a process id the name is compared whole, never cut.
    if (IsSuffix(tail)) return {entry == "." + fileName + std::string(kMark) + std::string(tail), std::nullopt};
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos || !IsSuffix(tail.substr(dash + 1))) return {};
    unsigned long processId = 0;
    const auto [end, ec] = std::from_chars(tail.data(), tail.data() + dash, processId);
    // Every character before the dash must be a digit of the number; an empty or overflowing one
    // is refused too.
    if (ec != std::errc() || end != tail.data() + dash) return {};
    const std::string prefix = TemporaryNamePrefix(fileName, processId, maxNameLength);
    return {entry.size() == prefix.size() + kTemporarySuffixLength && entry.starts_with(prefix), processId};
}

}  // namespace tarnscan
