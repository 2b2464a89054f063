// The server's HTTP side: each scanner's endpoints under its root, its icon, and a status page
// for people.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scanner_service.h"

namespace httplib {
class Server;
}

namespace tarnwick::escl {

// Answers every request to `server` from the scanners; bodies and headers are bounded, and a
// request the routes do not know gets 404.
void AddRoutes(httplib::Server& server, const std::vector<std::unique_ptr<ScannerService>>& scanners,
               const std::string& icon);

}  // namespace tarnwick::escl
