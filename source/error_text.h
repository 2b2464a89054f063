// What the driver's error codes mean, for messages a person reads.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick::source {

// Whether the driver defines this error code (every code of tarnwick/tarnwick.h).
bool IsDriverErrorCode(std::int32_t code);

// The meaning of a driver error code ("unknown error" for a code the driver does not define).
const char* DriverErrorMeaning(std::int32_t code);

// "error 22 (device error, or settings or scan start refused)".
std::string DescribeDriverError(std::int32_t code);

// What an option unit error code says of the document feeder: its detail bit 0x08 (code 13) is
// its paper-out bit, the others (14, 15) a jammed or misfed sheet or an open cover.
enum class FeederFault { None, OutOfPaper, Jammed };
FeederFault FeederFaultOf(std::int32_t code);

// What a failure with this code means to a person at the scanner, without the code: "the
// document feeder reports a fault ...". `feeder` tells an option unit error of the feeder from
// one of the transparency unit.
const char* PlainCause(std::int32_t code, bool feeder);

}  // namespace tarnwick::source
