/*
 * Weighs the driver's error code against an optional status request and settles on one kind and
 * one message. JudgeFailure takes the evidence in a fixed order: a lost link first, then the
 * status alone if the driver gave no code, then an option unit's detail, and last the driver's
 * code. KindOf and PlainCause are given the same code each time, which keeps kind and text in
 * step. A caller reads the driver's code, asks NeedsScannerStatus whether a status request is
 * worthwhile, and then passes both on. Refused opens and refused feeds have shorter rules of their
 * own.
 */
#include "failure_verdict.h"

#include <cstdio>

#include "error_text.h"
#include "scan_window.h"
#include "units.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick::source {

namespace {

// The widest window either engine sends, in pixels at the scan resolution.
constexpr std::uint32_t kWidestWindowPixels = 32752;

// A range test, so it relies on the three detail codes being consecutive with DETAIL_08 the lowest
// (13, 14, 15).
bool IsOptionUnitDetail(std::int32_t code) {
    return code >= TARNWICK_ERROR_OPTION_DETAIL_08 && code <= TARNWICK_ERROR_OPTION_DETAIL_02;
}

// `feeder` matters only for the option unit codes. Codes without a case, such as a failed
// allocation, end as DriverError.
FailureKind KindOf(std::int32_t code, bool feeder) {
    switch (code) {
        case TARNWICK_ERROR_OPTION_DETAIL_08:
        case TARNWICK_ERROR_OPTION_DETAIL_04:
        case TARNWICK_ERROR_OPTION_DETAIL_02:
            if (!feeder) return FailureKind::TransparencyUnit;
            return FeederFaultOf(code) == FeederFault::OutOfPaper ? FailureKind::NoDocuments : FailureKind::Jam;
        case TARNWICK_ERROR_STATUS_REQUEST: return FailureKind::LostLink;
        case TARNWICK_ERROR_WINDOW_CUT:
        case TARNWICK_ERROR_WINDOW_ORIGIN:
        case TARNWICK_ERROR_WINDOW_SIZE: return FailureKind::AreaTooLarge;
        case TARNWICK_ERROR_DEVICE: return FailureKind::RefusedSettings;
        case TARNWICK_ERROR_NOT_READY: return FailureKind::NotReady;
        default: break;
    }
    return FailureKind::DriverError;
}

// " (at 300 dpi at most 2773.0 mm, 32752 pixels)": the widest window, for a window too wide.
std::string WidestWindowNote(const FailureEvidence& evidence) {
    // No page was prepared, so there is no resolution to turn pixels into millimetres with.
    if (evidence.resolution == 0) return "";
    // The limit behind WINDOW_CUT varies with the mode and comes with the evidence; the one behind
    // WINDOW_SIZE is fixed, and at 600 dpi 32752 pixels come to 1386.5 mm.
    const bool cut = evidence.driverCode == TARNWICK_ERROR_WINDOW_CUT;
    const std::uint32_t widest = cut ? evidence.widestWidth : kWidestWindowPixels;
    // The other codes get no note, and neither does a cut window whose limit was not filled in
    // (0).
    if ((!cut && evidence.driverCode != TARNWICK_ERROR_WINDOW_SIZE) || widest == 0) return "";
    char text[96];
    std::snprintf(text, sizeof text, " (at %u dpi at most %.1f mm, %u pixels%s)", evidence.resolution,
                  UnitsToMillimetres(widest, evidence.resolution), widest, cut ? ", in this mode" : "");
    return text;
}

}  // namespace

// TARNWICK_ERROR_NONE is among them because JudgeFailure then has only the status to go by.
bool NeedsScannerStatus(std::int32_t driverCode) {
    switch (driverCode) {
        case TARNWICK_ERROR_NONE:
        case TARNWICK_ERROR_EMPTY_LINE:
        case TARNWICK_ERROR_FETCH_LINE:
        case TARNWICK_ERROR_STATUS_REQUEST:
        case TARNWICK_ERROR_TRANSFER:
        case TARNWICK_ERROR_DEVICE:
        case TARNWICK_ERROR_NOT_READY: return true;
        default: break;
    }
    return false;
}

Failure JudgeFailure(const FailureEvidence& evidence) {
    const std::int32_t code = evidence.driverCode;
    // A status that was not asked for counts the same as one that reported no error.
    const std::int32_t status = evidence.status.value_or(TARNWICK_ERROR_NONE);
    // A status request that fails after the scanner was opened: the link is gone.
    if (status == TARNWICK_ERROR_STATUS_REQUEST) {
        // Outranks whatever the driver said: a DEVICE code with this status is a lost link, not
        // refused settings. The driver's code stays in the message.
        return {FailureKind::LostLink, "the connection to the scanner was lost; driver " + DescribeDriverError(code)};
    }
    if (code == TARNWICK_ERROR_NONE) {
        // No code of the driver's own: what the scanner says of itself, if anything.
        if (status == TARNWICK_ERROR_NONE) return {FailureKind::DriverError, PlainCause(TARNWICK_ERROR_NONE, false)};
        return {KindOf(status, evidence.feeder),
                std::string(PlainCause(status, evidence.feeder)) + "; scanner status " + DescribeDriverError(status)};
    }
    // A generic code may hide the option unit's own detail.
    if (evidence.statusOfOptionUnit && IsOptionUnitDetail(status)) {
        // With a feeder, a DEVICE code and the status DETAIL_08 give NoDocuments rather than
        // RefusedSettings. The flag is needed because the status may be the scanner's own instead
        // of the option unit's.
        return {KindOf(status, evidence.feeder), std::string(PlainCause(status, evidence.feeder)) + "; driver " +
                                                     DescribeDriverError(code) + ", option unit status " +
                                                     DescribeDriverError(status)};
    }
    // Any other status is left out of both kind and text; the driver's code decides.
    return {KindOf(code, evidence.feeder), PlainCause(code, evidence.feeder) + WidestWindowNote(evidence) +
                                               "; driver " + DescribeDriverError(code)};
}

Failure JudgeRefusedOpen(bool portAccessDenied, const std::string& openError) {
    if (portAccessDenied) {
        return {FailureKind::AccessDenied, "the scanner is there but this user may not open it (permission denied)"};
    }
    return {FailureKind::NotReady, openError};
}

// `true` goes to PlainCause because a feed always concerns the feeder. A status that was not asked
// for ends as NoDocuments, like any status that is neither a lost link nor a jam.
Failure JudgeRefusedFeed(std::optional<std::int32_t> feederStatus) {
    const std::int32_t status = feederStatus.value_or(TARNWICK_ERROR_NONE);
    if (status == TARNWICK_ERROR_STATUS_REQUEST) return {FailureKind::LostLink, "the connection to the scanner was lost"};
    if (FeederFaultOf(status) == FeederFault::Jammed) {
        return {FailureKind::Jam, std::string(PlainCause(status, true)) + "; option unit status " + DescribeDriverError(status)};
    }
    // An empty feeder may report its paper-out bit, or nothing at all.
    return {FailureKind::NoDocuments, "the document feeder is empty"};
}

}  // namespace tarnwick::source
