#include <windows.h>

#include <atomic>

#include "interrupt.h"

namespace tarnscan {

namespace {

std::atomic<bool> g_interrupted{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // A second Ctrl+C falls through to the default handler, which ends the process.
    return g_interrupted.exchange(true) ? FALSE : TRUE;
}

}  // namespace

void InstallInterruptHandler() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool InterruptRequested() { return g_interrupted.load(); }

}  // namespace tarnscan
