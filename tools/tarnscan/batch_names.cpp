/*
 * Checks the file name pattern of a batch and turns it, with a page number, into a name. Checking
 * and naming share one scan that finds the page-number conversion and records its place, length
 * and padding. The naming step ignores a failed scan, so its result rests on a pattern that has
 * already passed the check.
 */
#include "batch_names.h"

#include <cctype>

namespace tarnscan {

namespace {

struct Conversion {
    std::size_t start = 0;   // position of '%'
    std::size_t length = 0;  // through the 'd'
    std::size_t width = 0;
    bool zeroPad = false;
};

// Walks the pattern; every '%' must start "%%" or the one page-number conversion.
bool ScanPattern(const std::string& pattern, Conversion& page, std::string& error) {
    int conversions = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        Conversion c;
        c.start = i;
        std::size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '0') {
            c.zeroPad = true;
            ++j;
        }
        std::size_t digits = 0;
        // Reads at most two digits, so the width stays within 99; "%100d" stops at its last 0,
        // which is not the 'd' required below, and is refused.
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) && digits < 2) {
            c.width = c.width * 10 + static_cast<std::size_t>(pattern[j] - '0');
            ++j;
            ++digits;
        }
        if (j >= pattern.size() || pattern[j] != 'd') {
            error = "the batch pattern '" + pattern + "' may hold only %d (or %0Nd) and %%";
            return false;
        }
        c.length = j + 1 - i;
        page = c;
        ++conversions;
        // Leaves i on the 'd', and the loop's own step moves past it.
        i = j;
    }
    if (conversions != 1) {
        error = "the batch pattern '" + pattern + "' needs exactly one %d for the page number";
        return false;
    }
    return true;
}

}  // namespace

bool CheckBatchPattern(const std::string& pattern, std::string& error) {
    Conversion page;
    return ScanPattern(pattern, page, error);
}

std::string BatchFileName(const std::string& pattern, std::uint32_t page) {
    Conversion conversion;
    std::string ignored;
    ScanPattern(pattern, conversion, ignored);
    std::string number = std::to_string(page);
    // The width is a minimum: with %03d, page 7 becomes "007" and page 1234 stays as it is.
    if (number.size() < conversion.width) {
        number.insert(0, conversion.width - number.size(), conversion.zeroPad ? '0' : ' ');
    }
    std::string name;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (i == conversion.start) {
            name += number;
            // For "p%03d.png" the conversion has start 1 and length 4, so i moves to 4, the 'd',
            // and copying resumes at ".png".
            i += conversion.length - 1;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
        } else {
            name += pattern[i];
        }
    }
    return name;
}

std::string BatchPattern(const std::string& given, const char* extension) {
    return given.empty() ? std::string("out%d.") + extension : given;
}

}  // namespace tarnscan
