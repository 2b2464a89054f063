// The DLL entry point: process attach builds the driver, detach tears it down.
#include <windows.h>

#include "driver_module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (module == nullptr) return FALSE;
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            // Without a ready port library the DLL refuses to load.
            return tarnwick::LoadDriver() ? TRUE : FALSE;
        case DLL_PROCESS_DETACH:
            tarnwick::UnloadDriver();
            return TRUE;
        default:
            return TRUE;
    }
}
