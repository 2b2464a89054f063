// Runs the built tarnscan program as a person would, with its output and messages captured.
#pragma once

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

// Runs tarnscan with `arguments` (one word each; standard output goes to /dev/null). Once the
// messages show the bar labelled `pageLabel` moving past 0 %, `signals` are sent one after
// another. A run ended by a signal reports 128 + its number as exit code; `signalled` says
// whether the signals were sent.
TarnscanRun RunTarnscanSignalled(const std::vector<std::string>& arguments, const std::string& pageLabel,
                                 const std::vector<int>& signals, bool& signalled);

// The path of the program under test.
const char* TarnscanPath();

}  // namespace tarnscan::test
