// The verdict on a failure from what the driver and the scanner said: its kind, which front ends
// turn into their statuses, and its text.
#include <gtest/gtest.h>

#include "failure_verdict.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick::source {
namespace {

// One situation and the verdict expected from it. The name becomes the test's name, and the
// message is compared whole, so any change of wording, codes or punctuation in the verdict has to
// be made here too.
struct VerdictCase {
    const char* name;
    FailureEvidence evidence;
    FailureKind kind;
    const char* message;  // the whole text
};

// Builds the evidence in the order of its fields: the driver's code, the status if one was
// requested, whether that status came from the option unit, and whether the feeder is in use.
// Resolution and widest line matter for the rows about a too large area; the others leave them at
// 0.
FailureEvidence Evidence(std::int32_t code, std::optional<std::int32_t> status, bool ofUnit, bool feeder,
                         std::uint32_t resolution = 0, std::uint32_t widest = 0) {
    return {code, status, ofUnit, feeder, resolution, widest};
}

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

// Judging needs nothing but the evidence, so these cases run without a driver or a simulated
// scanner.
TEST_P(Verdict, NamesTheCauseAndTheCodes) {
    const Failure failure = JudgeFailure(GetParam().evidence);
    EXPECT_EQ(failure.kind, GetParam().kind);
    EXPECT_EQ(failure.message, GetParam().message);
}

// The rows show how the evidence combines. The same detail code 15 means a jam with the feeder and
// a transparency unit fault without it. A status that adds a cause is appended after the driver's
// code, as "option unit status" or "scanner status" depending on who was asked; a status of no
// error is left out. Widths are pixels / dpi * 25.4: 32752 at 1200 dpi gives 693.3 mm, and 6000 at
// 600 dpi gives 254.0 mm. With a widest line of 0 the message drops the limit in parentheses.
INSTANTIATE_TEST_SUITE_P(
    Table, Verdict,
    ::testing::Values(
        // A failed status request outweighs whatever the driver's code says.
        VerdictCase{"LostLinkBehindAFetchError", Evidence(TARNWICK_ERROR_FETCH_LINE, TARNWICK_ERROR_STATUS_REQUEST, false, false),
                    FailureKind::LostLink,
                    "the connection to the scanner was lost; driver error 4 (ESC engine: fetching a line failed)"},
        VerdictCase{"LostLinkAskedOfTheFeeder", Evidence(TARNWICK_ERROR_DEVICE, TARNWICK_ERROR_STATUS_REQUEST, true, true),
                    FailureKind::LostLink,
                    "the connection to the scanner was lost; driver error 22 (device error, or settings or scan start "
                    "refused)"},
        // The feeder's detail behind the generic 22 and 4.
        VerdictCase{"JamBehindARefusedStart", Evidence(TARNWICK_ERROR_DEVICE, TARNWICK_ERROR_OPTION_DETAIL_04, true, true),
                    FailureKind::Jam,
                    "the document feeder reports a fault: a jammed or misfed sheet, or an open cover; driver error 22 "
                    "(device error, or settings or scan start refused), option unit status error 14 (option unit error "
                    "(ADF detail bit 2))"},
        VerdictCase{"PaperOutBehindAFetchError", Evidence(TARNWICK_ERROR_FETCH_LINE, TARNWICK_ERROR_OPTION_DETAIL_08, true, true),
                    FailureKind::NoDocuments,
                    "the document feeder is out of paper; driver error 4 (ESC engine: fetching a line failed), option "
                    "unit status error 13 (option unit error (ADF detail bit 3))"},
        VerdictCase{"TransparencyUnitFault", Evidence(TARNWICK_ERROR_DEVICE, TARNWICK_ERROR_OPTION_DETAIL_02, true, false),
                    FailureKind::TransparencyUnit,
                    "the transparency unit reports a fault: is its lamp or cover in place?; driver error 22 (device "
                    "error, or settings or scan start refused), option unit status error 15 (option unit error (ADF "
                    "or TPU detail bit 1))"},
        // A detail in the driver's own code (the FS engine asks the unit itself) needs no status.
        VerdictCase{"FeederDetailFromTheDriver", Evidence(TARNWICK_ERROR_OPTION_DETAIL_02, std::nullopt, false, true),
                    FailureKind::Jam,
                    "the document feeder reports a fault: a jammed or misfed sheet, or an open cover; driver error 15 "
                    "(option unit error (ADF or TPU detail bit 1))"},
        // The scanner's own status is no option unit's detail.
        VerdictCase{"RefusedWithAHealthyUnit", Evidence(TARNWICK_ERROR_DEVICE, TARNWICK_ERROR_NONE, true, true),
                    FailureKind::RefusedSettings,
                    "the scanner refused the settings or reported a device error; driver error 22 (device error, or "
                    "settings or scan start refused)"},
        VerdictCase{"NoCodeButAScannerStatus", Evidence(TARNWICK_ERROR_NONE, TARNWICK_ERROR_NOT_READY, false, false),
                    FailureKind::NotReady, "the scanner is not ready; scanner status error 31 (FS engine: scanner not ready)"},
        VerdictCase{"NoCodeAtAll", Evidence(TARNWICK_ERROR_NONE, TARNWICK_ERROR_NONE, false, false),
                    FailureKind::DriverError,
                    "the scanner reported a failure without a reason (the driver has no error code for it)"},
        VerdictCase{"TooWide", Evidence(TARNWICK_ERROR_WINDOW_SIZE, std::nullopt, false, false, 1200),
                    FailureKind::AreaTooLarge,
                    "the scan area is wider than the scanner takes at this resolution (at 1200 dpi at most 693.3 mm, "
                    "32752 pixels); driver error 35 (window wider than 32752 pixels (ESC level 8 also: height beyond "
                    "16 bits))"},
        VerdictCase{"LineBeyondTheTransfers", Evidence(TARNWICK_ERROR_WINDOW_CUT, std::nullopt, false, false, 600, 6000),
                    FailureKind::AreaTooLarge,
                    "the scan area is too large for the scanner at this resolution (at 600 dpi at most 254.0 mm, 6000 "
                    "pixels, in this mode); driver error 16 (line or window too large for the transfer limits)"},
        VerdictCase{"LineBeyondTheTransfersWithoutAWidth", Evidence(TARNWICK_ERROR_WINDOW_CUT, std::nullopt, false, false, 600, 0),
                    FailureKind::AreaTooLarge,
                    "the scan area is too large for the scanner at this resolution; driver error 16 (line or window "
                    "too large for the transfer limits)"},
        VerdictCase{"OutOfMemory", Evidence(TARNWICK_ERROR_ALLOCATION, std::nullopt, false, false), FailureKind::DriverError,
                    "the driver is out of memory; driver error 8 (ESC engine: allocating the transfer buffer failed)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes that stand for a refused start, a lost link or a failed transfer are worth the one status
// request; codes the driver decided on its own are not.
TEST(Verdict, AsksTheScannerOnlyWhereTheCodeMayHideTheCause) {
    // No error counts among these codes, because a failure without a code leaves the scanner's
    // status as the only source of a reason.
    for (const std::int32_t code : {TARNWICK_ERROR_NONE, TARNWICK_ERROR_FETCH_LINE, TARNWICK_ERROR_STATUS_REQUEST,
                                    TARNWICK_ERROR_TRANSFER, TARNWICK_ERROR_DEVICE, TARNWICK_ERROR_NOT_READY}) {
        EXPECT_TRUE(NeedsScannerStatus(code)) << code;
    }
    // Here the code already names its cause, for instance a failed allocation or a feeder detail,
    // so a status request would add nothing.
    for (const std::int32_t code : {TARNWICK_ERROR_ALLOCATION, TARNWICK_ERROR_UNSUPPORTED_LEVEL,
                                    TARNWICK_ERROR_OPTION_DETAIL_08, TARNWICK_ERROR_OPTION_DETAIL_02,
                                    TARNWICK_ERROR_WINDOW_CUT, TARNWICK_ERROR_WINDOW_SIZE}) {
        EXPECT_FALSE(NeedsScannerStatus(code)) << code;
    }
}

// The port library's refusal outweighs what the driver made of it.
TEST(RefusedOpen, TellsADeniedDeviceFromAScannerThatIsNotReady) {
    // With the first argument true the given text is dropped for the permission message; with
    // false it comes back unchanged as the message of a NotReady failure.
    const Failure denied = JudgeRefusedOpen(true, "the scanner is not ready: it does not answer");
    EXPECT_EQ(denied.kind, FailureKind::AccessDenied);
    EXPECT_EQ(denied.message, "the scanner is there but this user may not open it (permission denied)");
    const Failure notReady = JudgeRefusedOpen(false, "the scanner is not ready: it does not answer");
    EXPECT_EQ(notReady.kind, FailureKind::NotReady);
    EXPECT_EQ(notReady.message, "the scanner is not ready: it does not answer");
}

// A refused feed has no driver code to judge, so the verdict rests on the status alone and its
// message never has a "driver error" part.
TEST(RefusedFeed, TellsAnEmptyFeederFromAJamAndALostLink) {
    struct Case {
        // No value means that no status was obtained, which differs from TARNWICK_ERROR_NONE, a
        // status that reports no fault.
        std::optional<std::int32_t> status;
        FailureKind kind;
        const char* message;
    };
    // The first three rows must end alike: without a status, with a healthy one and with the
    // paper-out detail, a refused feed means an empty feeder. Only a fault detail or a failed
    // status request changes that, and of these only the jam quotes its code.
    const Case table[] = {
        {std::nullopt, FailureKind::NoDocuments, "the document feeder is empty"},
        {TARNWICK_ERROR_NONE, FailureKind::NoDocuments, "the document feeder is empty"},
        {TARNWICK_ERROR_OPTION_DETAIL_08, FailureKind::NoDocuments, "the document feeder is empty"},
        {TARNWICK_ERROR_OPTION_DETAIL_04, FailureKind::Jam,
         "the document feeder reports a fault: a jammed or misfed sheet, or an open cover; option unit status error 14 "
         "(option unit error (ADF detail bit 2))"},
        {TARNWICK_ERROR_STATUS_REQUEST, FailureKind::LostLink, "the connection to the scanner was lost"},
    };
    // The expected message labels the kind check, since the rows have no names and a bare mismatch
    // of kinds wouldn't tell which one failed.
    for (const Case& c : table) {
        const Failure failure = JudgeRefusedFeed(c.status);
        EXPECT_EQ(failure.kind, c.kind) << c.message;
        EXPECT_EQ(failure.message, c.message);
    }
}

}  // namespace
}  // namespace tarnwick::source
