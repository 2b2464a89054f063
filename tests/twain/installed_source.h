// The data source installed into the test prefix's Windows folder as a source manager finds it,
// and the pages the caller layer reads from the same scanner, for comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scan_settings.h"

namespace tarnwick::twain::test {

// The simulated scanner every test opens: a flatbed with a feeder of three sheets.
inline constexpr const char* kProfile = "esc-b8,adf,sheets=3";
inline constexpr const char* kProductName = "Tarnwick esc-b8,adf,sheets=3";
// Scanners that fail: a feeder without sheets, a link that drops in the page.
inline constexpr const char* kEmptyFeederProfile = "esc-b8,adf,sheets=0";
inline constexpr const char* kDroppingProfile = "esc-b8,disconnect=2";

// Copies tarnwick.ds, tarnwick.dll and tessport.dll from this program's folder with a
// scanners.conf naming kProfile: as twain_32\TarnwickTest\tarnwick.ds (not the installer's
// folder, so that the installer's test finds only its own files there), or for Wine's own
// manager, which loads no other name, as twain_32\sane.ds. The failing scanners come in folders of their
// own (TWAINDSM lists one source per file) or as further lines of sane.ds's list. Returns the
// folder of kProfile, empty on failure.
std::string InstallSource(bool asWineSource);

struct Page {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rowBytes = 0;
    std::vector<std::uint8_t> rows;  // top-down, R, G, B, 1 = white, 16-bit samples little-endian
};

// The page the caller layer reads with `settings` through the installed driver (the source
// closed, so that one driver is loaded at a time); empty with `error` set on failure.
Page ReferencePage(const std::string& folder, source::ScanSettings settings, std::string& error);

}  // namespace tarnwick::twain::test
