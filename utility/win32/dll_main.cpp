// The DLL entry point: remember the module for resource loading.
#include <windows.h>

#include "module.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ostrel::SetOstrelModule(module);
        DisableThreadLibraryCalls(module);
    }
    return TRUE;
}
