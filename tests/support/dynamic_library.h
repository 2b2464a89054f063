// The OS loader, for tests.
#pragma once

#include <string>

namespace tarnwick::test {

// Opens the driver library built beside the tests; null on failure with a message in error.
void* OpenDriverLibrary(std::string& error);
void* LibrarySymbol(void* module, const char* name);
void CloseLibrary(void* module);

}  // namespace tarnwick::test
