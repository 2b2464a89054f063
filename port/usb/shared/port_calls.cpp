/*
 * Joins the selectors into one string first, so the buffer is written once, with whole lines only.
 */
#include "port_calls.h"

#include <cstring>

namespace tessport_usb {

std::int32_t ListDevices(const std::vector<std::string>& selectors, char* buffer, std::uint32_t size) {
    if (buffer == nullptr || size == 0) return -1;
    std::string lines;
    std::int32_t listed = 0;
    for (const std::string& selector : selectors) {
        // The 1 is the newline and >= leaves room for the NUL: a 14-character selector needs size
        // 16.
        if (lines.size() + selector.size() + 1 >= size) break;
        lines += selector + '\n';
        ++listed;
    }
    std::memcpy(buffer, lines.c_str(), lines.size() + 1);
    return listed;
}

}  // namespace tessport_usb
