// Process attach and detach of the shared object: its load and unload.
#include "driver_module.h"

namespace {

// A failed attach leaves the library loaded but inert: every export then refuses.
__attribute__((constructor)) void AttachDriver() { tarnwick::LoadDriver(); }

__attribute__((destructor)) void DetachDriver() { tarnwick::UnloadDriver(); }

}  // namespace
