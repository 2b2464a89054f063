// The driver's module state: the port library, the one engine and the caller's record.
// Built at load (LoadDriver), torn down at unload or PMCloseScanner(3) (UnloadDriver).
// Plain pointers, so the state needs no destructor of its own and outlives every
// unload path in any order.
#pragma once

#include <cstdint>

#include "engine/driver_context.h"
#include "channel/port_library.h"
#include "engine/scan_engine.h"

namespace tarnwick {

struct DriverModule {
    PortLibrary* port = nullptr;  // owned
    DriverContext context;
    ScanEngine* engine = nullptr;  // owned
    bool fsCapable = false;
};

DriverModule& Module();

// False when the port library is missing, incomplete or not ready: the load then fails.
bool LoadDriver();
void UnloadDriver();

}  // namespace tarnwick
