// Runs the built tarnscan program as a person would, with its output and messages captured.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace tarnscan::test {

struct TarnscanRun {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// `arguments` is a shell-quoted argument string; messages go through a file in `directory`.
TarnscanRun RunTarnscan(const TemporaryDirectory& directory, const std::string& arguments);

// True once the messages show the bar labelled `label` moving past 0 %: that page is under way.
bool PageRunning(const std::string& messages, const std::string& label);

// Runs tarnscan with `arguments` (one word each; standard output goes to /dev/null). Once
// `ready` says yes to the messages so far, `signals` are sent one after another. A run ended by
// a signal reports 128 + its number as exit code; `signalled` says whether the signals were sent.
// With `asNobody` (the test runs as root) tarnscan runs as the unprivileged user nobody, for whom
// file permissions apply. `standardInput`, when not -1, is the descriptor tarnscan reads as its
// standard input.
TarnscanRun RunTarnscanSignalled(const std::vector<std::string>& arguments,
                                 const std::function<bool(const std::string&)>& ready,
                                 const std::vector<int>& signals, bool& signalled, bool asNobody = false,
                                 int standardInput = -1);

// Runs tarnscan with `arguments` (one word each) and no signals, as above.
TarnscanRun RunTarnscanWithArguments(const std::vector<std::string>& arguments, bool asNobody = false);

// The user id and group id of the unprivileged user the tests run tarnscan as.
constexpr unsigned kNobody = 65534;

// The path of the program under test.
const char* TarnscanPath();

}  // namespace tarnscan::test
