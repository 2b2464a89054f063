#include "tarnscan_process.h"

#include <fstream>
#include <sstream>

namespace tarnscan::test {

const char* TarnscanPath() { return TARNSCAN_EXECUTABLE; }

TarnscanRun RunTarnscan(const TemporaryDirectory& directory, const std::string& arguments) {
    const std::string messages = directory.File("messages.txt");
    CommandResult result = RunCommand(Quoted(TarnscanPath()) + " " + arguments + " 2>" + Quoted(messages));
    std::ifstream in(messages);
    std::stringstream text;
    text << in.rdbuf();
    return {result.exitCode, result.output, text.str()};
}

}  // namespace tarnscan::test
