// What a USB port library tells the user, on standard error as "tessport (usb): ...". The port
// runs inside somebody else's program, so messages about the set-up are given once per process
// however often the program asks; a failed transfer is told each time.
//
// A system layer provides: the text that names a device's place ("bus 1 device 2" or the
// system's device name) and, for the permission message, what the user should do about it.
#pragma once

#include <string>
#include <vector>

#include "bulk_pipe.h"
#include "usb_config.h"

namespace tessport_usb {

void Report(const std::string& message);
void ReportOnce(const std::string& message);

// "vvvv:pppp".
std::string IdText(const UsbId& id);
// "vvvv:pppp@BUS:ADDRESS", a TESSPORT_USB value that names this very device.
std::string SelectorText(const UsbId& id, unsigned bus, unsigned address);

std::string NothingConfiguredMessage(const std::vector<std::string>& files);
std::string PermissionDeniedMessage(const UsbId& id, const std::string& place, const std::string& remedy);
std::string InUseMessage(const std::string& place);
std::string NoScannerInterfaceMessage(const std::string& place);
std::string NotConfiguredMessage(const std::string& place);
std::string ClaimFailedMessage(const std::string& place, const std::string& reason);
std::string StallMessage();
// A transfer that failed other than by a stall: what happened, in plain words.
std::string TransferFailedMessage(TransferOutcome outcome, bool reading, std::uint32_t timeoutSeconds);

}  // namespace tessport_usb
