// tarnwick-escl: offers the configured scanners to the network as driverless (eSCL) scanners.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "discovery.h"
#include "http_routes.h"
#include "job_id.h"
#include "scanner_icon.h"
#include "scanner_service.h"
#include "server_config.h"

using namespace tarnwick::escl;

namespace {

// A signal handler receives nothing but the signal's number, so the server has to be reachable
// from here. It is set before the handlers are installed.
httplib::Server* runningServer = nullptr;

// Stopping makes listen_after_bind return in main, which then shuts the rest down in order.
void StopOnSignal(int) {
    if (runningServer != nullptr) runningServer->stop();
}

// The first scanner is at /eSCL (clients that use fixed paths find it); others at /eSCL-2, ...
ScannerIdentity IdentityOf(const ServerConfig& config, std::size_t index) {
    ScannerIdentity identity;
    // With two devices and the name "Office", the scanners are "Office 1" at /eSCL and "Office 2"
    // at /eSCL-2.
    identity.name = config.devices.size() > 1 ? config.name + " " + std::to_string(index + 1) : config.name;
    identity.root = index == 0 ? "/eSCL" : "/eSCL-" + std::to_string(index + 1);
    // The identifier follows both name and address: adding a second device turns "Office" into
    // "Office 1" and so changes the first scanner's identifier too.
    identity.uuid = StableUuid(identity.name + "|" + config.devices[index]);
    identity.highDepth = config.highDepth;
    return identity;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<CommandLine> commandLine = ReadCommandLine(argc, argv, error);
    if (!commandLine) {
        std::fprintf(stderr, "tarnwick-escl: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (commandLine->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    ServerConfig& config = commandLine->config;
    if (config.devices.empty()) {
        std::fprintf(stderr, "tarnwick-escl: no device configured (\"device ADDRESS\" in %s, or --device)\n",
                     kDefaultConfigPath);
        return 2;
    }
    if (geteuid() == 0) std::fprintf(stderr, "tarnwick-escl: running as root; the service runs it as its own user\n");

    // Shared by all the services, so it is declared before them and outlives them.
    DriverLock driverLock;
    std::vector<std::unique_ptr<ScannerService>> scanners;
    for (std::size_t index = 0; index < config.devices.size(); ++index) {
        DeviceSetup device{tarnwick::source::ParseDeviceAddress(config.devices[index]), config.driverPath,
                           config.simulatorPath};
        auto scanner =
            std::make_unique<ScannerService>(IdentityOf(config, index), device, config.jobTimeout, driverLock);
        // Probing fills in what requests are later checked against, so it comes before serving.
        // One device that fails ends the program.
        if (!scanner->Probe(error)) {
            std::fprintf(stderr, "tarnwick-escl: device %s: %s\n", config.devices[index].c_str(), error.c_str());
            return 1;
        }
        scanners.push_back(std::move(scanner));
    }

    httplib::Server server;
    const std::string icon = ScannerIconPng();
    AddRoutes(server, scanners, icon);
    if (commandLine->verbose) {
        server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
            std::fprintf(stderr, "tarnwick-escl: %s %s %s -> %d\n", request.remote_addr.c_str(), request.method.c_str(),
                         request.path.c_str(), response.status);
        });
    }
    // Binding apart from listening reports a port that cannot be had before the discovery and the
    // tidying thread start.
    if (!server.bind_to_port(config.listen.c_str(), config.port)) {
        std::fprintf(stderr, "tarnwick-escl: cannot listen on %s port %u\n", config.listen.c_str(), config.port);
        return 1;
    }
    runningServer = &server;
    signal(SIGTERM, StopOnSignal);
    signal(SIGINT, StopOnSignal);
    // Writing to a connection the client has closed would otherwise end the process instead of
    // returning an error.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Discovery> discovery;
    if (config.discovery) discovery = Discovery::Start(scanners, config.port);

    bool stopping = false;
    std::mutex tidyMutex;
    std::condition_variable tidyWake;
    // Wakes once a second to expire jobs. The predicate ends the wait at once when `stopping` is
    // set, so shutdown does not sit out the second.
    std::thread tidier([&] {
        std::unique_lock lock(tidyMutex);
        while (!tidyWake.wait_for(lock, std::chrono::seconds(1), [&] { return stopping; })) {
            for (const auto& scanner : scanners) scanner->Tidy();
        }
    });
    std::fprintf(stderr, "tarnwick-escl: serving %zu scanner%s on %s port %u\n", scanners.size(),
                 scanners.size() == 1 ? "" : "s", config.listen.c_str(), config.port);
    const bool served = server.listen_after_bind();
    {
        // Set under the mutex, or the change could fall between the tidier's check and its sleep
        // and the wake-up would be lost.
        std::lock_guard lock(tidyMutex);
        stopping = true;
    }
    tidyWake.notify_all();
    // The tidier uses `scanners` and the locals above, so it has to end before they go out of
    // scope.
    tidier.join();
    discovery.reset();
    return served ? 0 : 1;
}
