#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

#include "interrupt.h"

namespace tarnscan {

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_endAtOnce = 0;
// The path is complete whenever g_abandonedSet is 1: it is cleared before the path changes.
char g_abandoned[4096];
volatile std::sig_atomic_t g_abandonedSet = 0;

extern "C" void OnInterrupt(int signal) {
    if (g_interrupted == 0 && g_endAtOnce == 0) {
        g_interrupted = 1;
        return;
    }
    if (g_abandonedSet != 0) unlink(g_abandoned);
    constexpr char kMessage[] = "\ntarnscan: cancelled\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    // The system's default for this signal ends the process once the handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

bool InterruptRequested() { return g_interrupted != 0; }

void RemoveOnAbruptEnd(const std::string& path) {
    g_abandonedSet = 0;
    if (path.empty() || path.size() >= sizeof g_abandoned) return;
    std::memcpy(g_abandoned, path.c_str(), path.size() + 1);
    g_abandonedSet = 1;
}

void EndAtOnceOnInterrupt(bool atOnce) { g_endAtOnce = atOnce ? 1 : 0; }

}  // namespace tarnscan
