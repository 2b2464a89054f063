#include "leak_check.h"

// Defined by the sanitizer runtime when there is one.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace tarnwick::reliability {

int LeakCheck() { return __lsan_do_recoverable_leak_check != nullptr ? __lsan_do_recoverable_leak_check() : 0; }

}  // namespace tarnwick::reliability
