// Why an operation on the scanner failed, decided once for every front end: a kind a front end
// maps to its own status (an exit code, a SANE status, ...) and the text a person reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick::source {

enum class FailureKind {
    NoDocuments,       // the document feeder has no sheet
    Jam,               // the feeder reports a jammed or misfed sheet, or an open cover (one report for all)
    TransparencyUnit,  // the transparency unit reports a fault
    LostLink,          // the scanner stopped answering
    NotReady,          // the scanner answers but is not ready, or could not be opened
    AccessDenied,      // the scanner is there but this user may not open it
    AreaTooLarge,      // the scan area is beyond what the driver takes at this resolution
    RefusedSettings,   // the scanner refused the settings or reported a device error
    DriverError,       // any other failure of the driver or of the page it delivered
};

struct Failure {
    FailureKind kind = FailureKind::DriverError;
    std::string message;
};

// What the driver and the scanner said about one failure.
struct FailureEvidence {
    std::int32_t driverCode = 0;  // PMGetScanError, read before anything else talks to the scanner
    // PMGetOptionStatus, asked once when the driver's code may hide the cause (see
    // NeedsScannerStatus); of the option unit in use, or of the scanner itself.
    std::optional<std::int32_t> status;
    bool statusOfOptionUnit = false;
    bool feeder = false;             // the scanner's option unit is a document feeder
    std::uint32_t resolution = 0;    // of the prepared page; 0 when none was prepared
    std::uint32_t widestWidth = 0;   // with a window too large for the transfers: the widest the driver takes
};

// Whether a failure with this driver code is worth one status request: codes that stand for a
// lost link, a refused start or a failed transfer; the others say all the driver knows.
bool NeedsScannerStatus(std::int32_t driverCode);

// The verdict for a failure the driver reported.
Failure JudgeFailure(const FailureEvidence& evidence);

// The verdict for a scanner that could not be opened: `portAccessDenied` is the port library's
// answer (ScannerStack::PortAccessDenied), `openError` what ScannerSession::Open said.
Failure JudgeRefusedOpen(bool portAccessDenied, const std::string& openError);

// The verdict for a feed that brought no sheet in, from the feeder's status (nullopt: not asked).
Failure JudgeRefusedFeed(std::optional<std::int32_t> feederStatus);

}  // namespace tarnwick::source
