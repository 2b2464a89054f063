// Runs the built tarnscan program as a person would, with its output and messages captured.
#pragma once

#include <string>

#include "tool_runner.h"

namespace tarnscan::test {

struct TarnscanRun {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// `arguments` is a shell-quoted argument string; messages go through a file in `directory`.
TarnscanRun RunTarnscan(const TemporaryDirectory& directory, const std::string& arguments);

// The path of the program under test.
const char* TarnscanPath();

}  // namespace tarnscan::test
