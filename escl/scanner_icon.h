// The icon clients show for the scanner: a PNG drawn once at start.
#pragma once

#include <string>

namespace tarnwick::escl {

// The PNG's bytes; empty when it could not be made.
std::string ScannerIconPng();

}  // namespace tarnwick::escl
