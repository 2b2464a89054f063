// A leak check at a chosen moment when the executable runs under LeakSanitizer (the linux-asan
// preset); elsewhere it finds nothing.
#pragma once

namespace tarnwick::reliability {

// Nonzero when memory that nothing references any more was found (and reported on stderr).
int LeakCheck();

}  // namespace tarnwick::reliability
