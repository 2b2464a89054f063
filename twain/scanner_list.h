// The scanners this data source offers, one identity each: the device addresses listed in
// scanners.conf beside the data source (a simulator profile, a port library's path or
// usb[:VVVV:PPPP], one a line, '#' starts a comment), or the default scanner when none is listed.
#pragma once

#include <string>
#include <vector>

#include "twain_defs.h"

namespace tarnwick::twain {

inline constexpr const char* kScannerListName = "scanners.conf";

struct ScannerEntry {
    std::string productName;  // what applications list, unique per entry
    std::string address;      // empty: the default scanner
};

// The entries of the list's text.
std::vector<ScannerEntry> ParseScannerList(const std::string& text);
// The entries of the list in `folder` (the default scanner alone when there is none).
std::vector<ScannerEntry> ReadScannerList(const std::string& folder);

// This source's identity for a scanner, keeping the Id the source manager gave.
void FillIdentity(const ScannerEntry& scanner, TW_IDENTITY& identity);

}  // namespace tarnwick::twain
