/*
 * Walks the text from its start, since a byte's role depends on those before it.
 */
#include "scanner_text.h"

namespace ostrel {

std::string ShortenDescription(std::string description, LeadBytePredicate isLeadByte) {
    std::size_t length = 0;
    while (length < description.size()) {
        const std::size_t step = isLeadByte(static_cast<unsigned char>(description[length])) ? 2 : 1;
        // At 78 bytes a two-byte character would reach 80, so the text ends at 78.
        if (length + step > kMaxDescriptionLength || length + step > description.size()) {
            break;
        }
        length += step;
    }
    description.resize(length);
    return description;
}

}  // namespace ostrel
