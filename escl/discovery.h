// Announces the scanners on the local network (DNS-SD over multicast DNS, through the Avahi
// daemon). Without a daemon the server says so once and serves all the same: where the system
// bus runs, a daemon that starts later is found; without the bus nothing is announced until the
// server is restarted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scanner_service.h"

namespace tarnwick::escl {

// The TXT record of one scanner, "key=value" each.
std::vector<std::string> TxtRecord(const ScannerIdentity& identity, const source::SettingsCatalogue& catalogue,
                                   const std::string& host, std::uint16_t port);

class Discovery {
public:
    static std::unique_ptr<Discovery> Start(const std::vector<std::unique_ptr<ScannerService>>& scanners,
                                            std::uint16_t port);
    virtual ~Discovery() = default;
};

}  // namespace tarnwick::escl
