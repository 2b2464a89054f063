/*
 * Words the port's messages and writes them to standard error. The text builders only return
 * strings, so the caller decides whether a message is printed each time or once per process. The
 * once-only form remembers whole texts in a set shared by all threads.
 */
#include "usb_messages.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace tessport_usb {

// The message is passed as an argument, not as the format, so a percent sign in a file name or
// variable prints as it stands.
void Report(const std::string& message) { std::fprintf(stderr, "tessport (usb): %s\n", message.c_str()); }

void ReportOnce(const std::string& message) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    // The lock covers the lookup and the printing, so two threads with the same text print it
    // once. The comparison is exact: the same trouble at another place is a new message.
    std::lock_guard lock(mutex);
    if (reported.insert(message).second) Report(message);
}

std::string IdText(const UsbId& id) {
    char text[16];
    // Four digits, a colon, four digits and the NUL take 10 of the 16 bytes. Ids 0x12AB and 0x0003
    // give "12ab:0003".
    std::snprintf(text, sizeof text, "%04x:%04x", id.vendor, id.product);
    return text;
}

// The result has the form ParseDeviceSelector reads, with hexadecimal ids but decimal bus and
// address, as in "12ab:0003@3:12".
std::string SelectorText(const UsbId& id, unsigned bus, unsigned address) {
    return IdText(id) + "@" + std::to_string(bus) + ":" + std::to_string(address);
}

std::string NothingConfiguredMessage(const std::vector<std::string>& files) {
    std::string where;
    for (const std::string& file : files) where += (where.empty() ? "" : " or ") + file;
    return "no USB scanner configured: set TESSPORT_USB=VVVV:PPPP or write \"usb 0xVVVV 0xPPPP\" into " + where;
}

std::string PermissionDeniedMessage(const UsbId& id, const std::string& place, const std::string& remedy) {
    return "permission denied on the USB scanner " + IdText(id) + " at " + place + ": " + remedy;
}

std::string InUseMessage(const std::string& place) {
    return "the USB scanner at " + place + " is in use by another program";
}

std::string NoScannerInterfaceMessage(const std::string& place) {
    return "the USB device at " + place + " has no interface with bulk IN and OUT endpoints";
}

std::string NotConfiguredMessage(const std::string& place) {
    return "the USB device at " + place + " has no active configuration; plug it in again";
}

std::string ClaimFailedMessage(const std::string& place, const std::string& reason) {
    return "the USB scanner at " + place + " could not be claimed (" + reason + ")";
}

std::string TransferFailedMessage(TransferOutcome outcome, bool reading, std::uint32_t timeoutSeconds) {
    const std::string call = reading ? "the read failed" : "the write failed";
    // There is no default label, so a compiler can warn when a new outcome lacks a case. The
    // seconds matter only for a timeout.
    switch (outcome) {
        case TransferOutcome::kTimedOut:
            return std::string(reading ? "the USB scanner sent nothing for " : "the USB scanner took nothing for ") +
                   std::to_string(timeoutSeconds) + " s; " + call;
        case TransferOutcome::kOverflow: return "the USB scanner sent more than was asked for (overflow); " + call;
        case TransferOutcome::kGone: return "the USB scanner was unplugged; " + call;
        case TransferOutcome::kStalled: return StallMessage();
        case TransferOutcome::kCompleted:
        case TransferOutcome::kFailed: break;
    }
    return "a USB transfer with the scanner failed (I/O error); " + call;
}

std::string StallMessage() { return "the USB scanner stalled; the endpoint was cleared and the transfer failed"; }

}  // namespace tessport_usb
