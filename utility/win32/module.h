#pragma once

#include <windows.h>

#include <string>

namespace ostrel {

// The module handle recorded at process attach; every resource is loaded from it.
HINSTANCE OstrelModule();
void SetOstrelModule(HINSTANCE module);

// String resources: wide for the user interface, ANSI for registry keys and file paths.
std::wstring LoadWideText(UINT id);
std::string LoadAnsiText(UINT id);

}  // namespace ostrel
