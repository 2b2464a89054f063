#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "exit_codes.h"
#include "interrupt.h"

namespace tarnscan {

namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_interrupted = 0;
volatile std::sig_atomic_t g_endAtOnce = 0;
// The path is complete whenever g_abandonedSet is 1: it is cleared before the path changes.
char g_abandoned[4096];
volatile std::sig_atomic_t g_abandonedSet = 0;

extern "C" void OnInterrupt(int) {
    if (g_interrupted == 0 && g_endAtOnce == 0) {
        g_interrupted = 1;
        return;
    }
    if (g_abandonedSet != 0) unlink(g_abandoned);
    constexpr char kMessage[] = "\ntarnscan: cancelled\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    // The same exit code as a page cancelled cleanly, whichever signal it was.
    _exit(kExitCancelled);
}

sigset_t InterruptSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_mask = InterruptSignals();
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    // A closed pipe then fails the write (EPIPE), which the program reports, instead of ending it.
    std::signal(SIGPIPE, SIG_IGN);
}

bool InterruptRequested() { return g_interrupted != 0; }

void RemoveOnAbruptEnd(const std::string& path) {
    g_abandonedSet = 0;
    if (path.empty() || path.size() >= sizeof g_abandoned) return;
    std::memcpy(g_abandoned, path.c_str(), path.size() + 1);
    g_abandonedSet = 1;
}

void EndAtOnceOnInterrupt(bool atOnce) { g_endAtOnce = atOnce ? 1 : 0; }

LineWait WaitForLine() {
    // The signals are let in only inside ppoll, so one that comes just before the wait still ends
    // it. Standard input is read a byte at a time, without stdio's buffer, so that ppoll sees
    // what is left.
    const sigset_t interrupts = InterruptSignals();
    sigset_t during{};
    pthread_sigmask(SIG_BLOCK, &interrupts, &during);
    LineWait result = LineWait::Interrupted;
    while (!InterruptRequested()) {
        struct pollfd input {STDIN_FILENO, POLLIN, 0};
        if (ppoll(&input, 1, nullptr, &during) < 0) {
            if (errno == EINTR) continue;
            result = LineWait::EndOfInput;
            break;
        }
        char byte = 0;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            result = LineWait::EndOfInput;
            break;
        }
        if (byte == '\n') {
            result = LineWait::Line;
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &during, nullptr);
    return result;
}

}  // namespace tarnscan
