#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "exit_codes.h"
#include "interrupt.h"

namespace tarnscan {

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_endAtOnce{false};
// The path is complete whenever g_abandonedSet is true: it is cleared before the path changes.
char g_abandoned[4096];
std::atomic<bool> g_abandonedSet{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    if (!interrupt && event != CTRL_CLOSE_EVENT) return FALSE;
    if (interrupt && !g_endAtOnce.load() && !g_interrupted.exchange(true)) return TRUE;
    if (g_abandonedSet.load()) std::remove(g_abandoned);
    // The same exit code as a page cancelled cleanly.
    ExitProcess(kExitCancelled);
}

}  // namespace

void InstallInterruptHandler() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool InterruptRequested() { return g_interrupted.load(); }

void RemoveOnAbruptEnd(const std::string& path) {
    g_abandonedSet = false;
    if (path.empty() || path.size() >= sizeof g_abandoned) return;
    std::memcpy(g_abandoned, path.c_str(), path.size() + 1);
    g_abandonedSet = true;
}

void EndAtOnceOnInterrupt(bool atOnce) { g_endAtOnce = atOnce; }

// Ctrl+C ends a console read as if the input had ended, so an interrupt is looked for first.
LineWait WaitForLine() {
    char line[256];
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    if (InterruptRequested()) return LineWait::Interrupted;
    return read ? LineWait::Line : LineWait::EndOfInput;
}

}  // namespace tarnscan
