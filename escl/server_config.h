// The server's configuration: its file (one setting a line, `#` starts a comment) and the
// command line, which overrides the file.
//
//   listen 0.0.0.0        address to listen on (127.0.0.1 or localhost: this machine only)
//   port 8090
//   name Tarnwick Scanner shown to clients (several devices: numbered)
//   job-timeout 120       seconds a job waits for its client before it is ended
//   high-depth no         offer 16-bit grey and colour
//   discovery yes         announce the scanner on the local network
//   driver PATH           the driver (default: this build's or the installed one)
//   simulator PATH        the simulator a simulated device is loaded with
//   device ADDRESS        one line per scanner: usb, usb:VVVV:PPPP, a port library's path, a simulator profile
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::escl {

inline constexpr const char* kDefaultConfigPath = "/etc/tarnwick/escl.conf";

struct ServerConfig {
    std::string listen = "0.0.0.0";
    std::uint16_t port = 8090;
    std::string name = "Tarnwick Scanner";
    std::chrono::seconds jobTimeout{120};
    bool highDepth = false;
    bool discovery = true;
    std::string driverPath;
    std::string simulatorPath;
    std::vector<std::string> devices;
};

// Reads `text` into `config`; false with `error` naming the line at the first bad one.
bool ReadConfig(const std::string& text, ServerConfig& config, std::string& error);

// The command line over the file: --config FILE (else the default file where it exists),
// --listen ADDRESS, --localhost, --port N, --name TEXT, --job-timeout SECONDS, --device ADDRESS
// (repeatable, replaces the file's devices), --no-discovery, --verbose (each request on standard
// error), --help.
struct CommandLine {
    bool help = false;
    bool verbose = false;
    ServerConfig config;
};
std::optional<CommandLine> ReadCommandLine(int argc, char** argv, std::string& error);

extern const char* const kUsage;

}  // namespace tarnwick::escl
