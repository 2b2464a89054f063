#pragma once

#include <windows.h>

namespace ostrel {

// Runs the screen calibration dialog modally over the parent window.
void RunCalibrationDialog(HWND parent);

}  // namespace ostrel
