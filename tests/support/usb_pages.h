// What the tests of both USB port libraries (libusb, WinUSB) check of a page through the driver
// and the port: the reliability tests' standard page of a format, compared with the simulator's
// own rendering of its chart; and the code each engine reports when the image data stops coming.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "expected_lines.h"
#include "sim_caller.h"

namespace tarnwick::usb_pages {

// The caller's setup of the standard page (top left, 64 x 40 pixels at 100 dpi) in this format.
reliability::PageSetup SetupFor(const e2e::Format& format);

// The delivered page equals the simulator's rendering of the standard page of this profile and
// format (layout 1).
::testing::AssertionResult IsStandardPage(reliability::SimCaller& caller, const reliability::PageResult& result,
                                          const std::string& profile, const e2e::Format& format);

// A scanner and the code its engine reports when the image data stops coming: the ESC engine
// "fetching a line failed" (4), the FS engine "data transfer failed" (9).
struct EngineCase {
    std::string profile;
    std::int32_t lostDataError;
};

inline const EngineCase kEngineCases[] = {{"esc-b8", 4}, {"fs-b8", 9}};

void PrintTo(const EngineCase& c, std::ostream* os);
// "esc" or "fs", for a parameterised test's name.
std::string EngineName(const EngineCase& c);

}  // namespace tarnwick::usb_pages
