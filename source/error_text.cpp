#include "error_text.h"

#include <array>

namespace tarnwick::source {

namespace {

struct ErrorMeaning {
    std::int32_t code;
    const char* meaning;
};

constexpr std::array<ErrorMeaning, 15> kMeanings{{
    {0, "no error"},
    {1, "empty line or caller buffer shorter than one line; ESC engine: identification failed"},
    {4, "ESC engine: fetching a line failed"},
    {7, "status request failed, reply without STX; ESC engine: opening the port failed"},
    {8, "ESC engine: allocating the transfer buffer failed"},
    {9, "data transfer failed"},
    {10, "unsupported command level"},
    {13, "option unit error (ADF detail bit 3)"},
    {14, "option unit error (ADF detail bit 2)"},
    {15, "option unit error (ADF or TPU detail bit 1)"},
    {16, "line or window too large for the transfer limits"},
    {22, "device error, or settings or scan start refused"},
    {31, "FS engine: scanner not ready"},
    {34, "ESC engine, level 8: window origin beyond 16 bits"},
    {35, "window wider than 32752 pixels (ESC level 8 also: height beyond 16 bits)"},
}};

}  // namespace

const char* DriverErrorMeaning(std::int32_t code) {
    for (const ErrorMeaning& entry : kMeanings) {
        if (entry.code == code) return entry.meaning;
    }
    return "unknown error";
}

const char* PlainCause(std::int32_t code, bool feeder) {
    switch (code) {
        case 0: return "the driver gave no reason (it reports no error code)";
        case 1: return "the scanner did not identify itself, or sent an empty line";
        case 4: return "the scanner sent no image data";
        case 7: return "the scanner does not answer";
        case 8: return "the driver is out of memory";
        case 9: return "the image data did not arrive";
        case 10: return "the driver does not support this scanner's command level";
        case 13:
        case 14:
        case 15:
            return feeder ? "the document feeder reports a fault: a jammed or misfed sheet, or an open cover"
                          : "the transparency unit reports a fault: is its lamp or cover in place?";
        case 16:
        case 34:
        case 35: return "the scan area is too large for the scanner at this resolution";
        case 22: return "the scanner refused the settings or reported a device error";
        case 31: return "the scanner is not ready";
        default: break;
    }
    return "the driver reported an error it does not explain";
}

std::string DescribeDriverError(std::int32_t code) {
    return "error " + std::to_string(code) + " (" + DriverErrorMeaning(code) + ")";
}

}  // namespace tarnwick::source
