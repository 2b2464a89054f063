// Runs the image tools (ImageMagick, libtiff-tools) and tarnscan itself from the tests.
#pragma once

#include <set>
#include <string>

#include "temporary_directory.h"

namespace tarnscan::test {

// Whether a program is on the PATH.
bool ToolAvailable(const std::string& name);

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output
};

// Runs a shell command line; its standard output is captured.
CommandResult RunCommand(const std::string& command);

using tarnwick::test::TemporaryDirectory;

// The whole contents of a file (empty when it cannot be read).
std::string ReadFile(const std::string& path);

// The names in a folder.
std::set<std::string> FolderEntries(const std::string& folder);

// Quotes a word for the shell.
std::string Quoted(const std::string& word);

}  // namespace tarnscan::test
