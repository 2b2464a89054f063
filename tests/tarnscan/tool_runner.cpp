/*
 * Runs shell commands for the tests and reads back what they leave behind. RunCommand is the base:
 * ToolAvailable asks the shell through it, and callers build its command lines with Quoted.
 * ReadFile and FolderEntries then look at the files that the commands wrote.
 */
#include "tool_runner.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarnscan::test {

bool ToolAvailable(const std::string& name) {
    return RunCommand("command -v " + Quoted(name) + " >/dev/null 2>&1").exitCode == 0;
}

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> chunk;
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.output.append(chunk.data(), got);
    const int status = pclose(pipe);
    // A shell ended by a signal is reported as 128 plus the signal's number, the shell's own
    // convention.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the bytes as they are, which matters when whole images are compared.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace tarnscan::test
