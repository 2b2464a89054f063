/*
 * Gives a driver error code its two wordings and its meaning for the paper path. One table pairs
 * codes with technical meanings, and the code test, the meaning and the full description go
 * through one search of it. PlainCause and FeederFaultOf switch on the code instead, so a new code
 * needs a row in the table and a case in each switch that should tell it apart. Nothing here keeps
 * state, and the plain C strings handed out are literals that stay valid for the life of the
 * program.
 */
#include "error_text.h"

#include <array>

#include "tarnwick/tarnwick.h"

namespace tarnwick::source {

namespace {

struct ErrorMeaning {
    std::int32_t code;
    const char* meaning;
};

// The count must match the rows: one row too many does not compile, and one too few leaves an
// entry with code 0 and a null meaning at the end.
constexpr std::array<ErrorMeaning, 15> kMeanings{{
    {TARNWICK_ERROR_NONE, "no error"},
    {TARNWICK_ERROR_EMPTY_LINE, "empty line or caller buffer shorter than one line; ESC engine: identification failed"},
    {TARNWICK_ERROR_FETCH_LINE, "ESC engine: fetching a line failed"},
    {TARNWICK_ERROR_STATUS_REQUEST, "status request failed, reply without STX; ESC engine: opening the port failed"},
    {TARNWICK_ERROR_ALLOCATION, "ESC engine: allocating the transfer buffer failed"},
    {TARNWICK_ERROR_TRANSFER, "data transfer failed"},
    {TARNWICK_ERROR_UNSUPPORTED_LEVEL, "unsupported command level"},
    {TARNWICK_ERROR_OPTION_DETAIL_08, "option unit error (ADF detail bit 3)"},
    {TARNWICK_ERROR_OPTION_DETAIL_04, "option unit error (ADF detail bit 2)"},
    {TARNWICK_ERROR_OPTION_DETAIL_02, "option unit error (ADF or TPU detail bit 1)"},
    {TARNWICK_ERROR_WINDOW_CUT, "line or window too large for the transfer limits"},
    {TARNWICK_ERROR_DEVICE, "device error, or settings or scan start refused"},
    {TARNWICK_ERROR_NOT_READY, "FS engine: scanner not ready"},
    {TARNWICK_ERROR_WINDOW_ORIGIN, "ESC engine, level 8: window origin beyond 16 bits"},
    {TARNWICK_ERROR_WINDOW_SIZE, "window wider than 32752 pixels (ESC level 8 also: height beyond 16 bits)"},
}};

// Searches from the top, so the first row with the code wins. The result points into the constant
// table and stays valid; null means the code has no row, which both callers check.
const ErrorMeaning* FindMeaning(std::int32_t code) {
    for (const ErrorMeaning& entry : kMeanings) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

}  // namespace

// TARNWICK_ERROR_NONE has a row too, so this is true for it: the answer says the code is known,
// not that something failed.
bool IsDriverErrorCode(std::int32_t code) { return FindMeaning(code) != nullptr; }

const char* DriverErrorMeaning(std::int32_t code) {
    const ErrorMeaning* entry = FindMeaning(code);
    return entry != nullptr ? entry->meaning : "unknown error";
}

// The code alone does not tell a feeder from a transparency unit, so the result means something
// only when the caller knows a feeder is fitted. None covers every other code, real failures
// included.
FeederFault FeederFaultOf(std::int32_t code) {
    switch (code) {
        case TARNWICK_ERROR_OPTION_DETAIL_08: return FeederFault::OutOfPaper;
        case TARNWICK_ERROR_OPTION_DETAIL_04:
        case TARNWICK_ERROR_OPTION_DETAIL_02: return FeederFault::Jammed;
        default: return FeederFault::None;
    }
}

const char* PlainCause(std::int32_t code, bool feeder) {
    switch (code) {
        case TARNWICK_ERROR_NONE: return "the scanner reported a failure without a reason (the driver has no error code for it)";
        case TARNWICK_ERROR_EMPTY_LINE: return "the scanner did not identify itself, or sent an empty line";
        case TARNWICK_ERROR_FETCH_LINE: return "the scanner stopped sending image data or flagged an error in it";
        case TARNWICK_ERROR_STATUS_REQUEST: return "the scanner does not answer";
        case TARNWICK_ERROR_ALLOCATION: return "the driver is out of memory";
        case TARNWICK_ERROR_TRANSFER: return "the image data did not arrive";
        case TARNWICK_ERROR_UNSUPPORTED_LEVEL: return "the driver does not support this scanner's command level";
        case TARNWICK_ERROR_OPTION_DETAIL_08:
        case TARNWICK_ERROR_OPTION_DETAIL_04:
        case TARNWICK_ERROR_OPTION_DETAIL_02:
            // Has to come before FeederFaultOf, which would read a transparency unit's code as a
            // paper fault.
            if (!feeder) return "the transparency unit reports a fault: is its lamp or cover in place?";
            return FeederFaultOf(code) == FeederFault::OutOfPaper
                       ? "the document feeder is out of paper"
                       : "the document feeder reports a fault: a jammed or misfed sheet, or an open cover";
        case TARNWICK_ERROR_WINDOW_CUT:
        case TARNWICK_ERROR_WINDOW_ORIGIN: return "the scan area is too large for the scanner at this resolution";
        case TARNWICK_ERROR_WINDOW_SIZE: return "the scan area is wider than the scanner takes at this resolution";
        case TARNWICK_ERROR_DEVICE: return "the scanner refused the settings or reported a device error";
        case TARNWICK_ERROR_NOT_READY: return "the scanner is not ready";
        default: break;
    }
    // Each code of the table has a case above, so only codes without a row get here.
    return "the driver reported an error it does not explain";
}

// A code without a row keeps its number and reads "(unknown error)", so the message still shows
// what the driver returned.
std::string DescribeDriverError(std::int32_t code) {
    return "error " + std::to_string(code) + " (" + DriverErrorMeaning(code) + ")";
}

}  // namespace tarnwick::source
