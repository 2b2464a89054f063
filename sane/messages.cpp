/*
 * Writes prefixed lines to standard error; ConfigureMessages has to run before Debug can print, as
 * the level starts at 0.
 */
#include "messages.h"

#include <cstdio>
#include <cstdlib>

namespace tarnwick::sane {

namespace {

constexpr long kFailures = 1;
long g_level = 0;

void Tell(const std::string& message) { std::fprintf(stderr, "tarnwick: %s\n", message.c_str()); }

}  // namespace

void ConfigureMessages(const char* debugLevel) {
    // Text that does not start with a number gives 0.
    g_level = debugLevel != nullptr ? std::strtol(debugLevel, nullptr, 10) : 0;
}

void Debug(const std::string& message) {
    if (g_level >= kFailures) Tell(message);
}

void Alert(const std::string& message) { Tell(message); }

}  // namespace tarnwick::sane
