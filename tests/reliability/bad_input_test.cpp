// What a careless caller can hand the driver: settings outside their ranges, buffers shorter
// than a line, calls out of order, calls after the driver was unloaded. Each case, on each
// engine, must give its documented result and error code, touch nothing outside the caller's
// record, AcquireInfo and buffers, and leave the driver able to scan a clean page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "error_text.h"
#include "sim_caller.h"
#include "sim_control.h"
#include "unloaded_driver_checks.h"

namespace tarnwick::reliability {
namespace {

using source::IsDriverErrorCode;

constexpr std::uint32_t kUntouched = 0x77;  // AcquireInfo status before the case: not written
constexpr std::uint32_t kRefused = TARNWICK_ACQUIRE_FAILED;
constexpr std::uint32_t kAccepted = TARNWICK_ACQUIRE_OK;

struct Observed {
    std::int32_t result;   // the case's own figure (see each case)
    std::int32_t error;    // PMGetScanError afterwards
    std::uint32_t status;  // AcquireInfo status afterwards
    bool operator==(const Observed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Observed& o) {
    return out << "{result " << o.result << ", error " << o.error << ", status " << o.status << "}";
}

// The page with one setting changed: result 1 when the whole page arrived.
std::function<std::int32_t(SimCaller&)> PageWith(std::function<void(ScannerRecord&, PageSetup&)> change) {
    return [change](SimCaller& c) {
        PageSetup pageSetup;
        c.SetPage(pageSetup);
        change(c.Record(), pageSetup);
        PageResult page;
        if (!c.InitPage(pageSetup)) return 0;
        const std::uint32_t lineBytes = c.Info().bytesPerLine;
        for (std::uint32_t call = 0; call < 200; ++call) {
            if (!c.AcquireChunk(lineBytes, kChunkLines, call == 0, page)) return 0;
            if (c.Info().pageComplete == 1) return 1;
        }
        return 0;
    };
}

// PMInitAcquire alone with a changed setting: result 1 when it accepted the page.
std::function<std::int32_t(SimCaller&)> InitWith(std::function<void(ScannerRecord&)> change) {
    return [change](SimCaller& c) {
        c.SetPage(PageSetup{});
        change(c.Record());
        c.Driver().InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &c.Info());
        return c.Info().status == kAccepted ? 1 : 0;
    };
}

// A buffer one byte shorter than a line, on the first call of a page or after ten lines;
// result: PMAcquireImage's own result.
std::int32_t ShortBuffer(SimCaller& c, bool afterTenLines) {
    c.SetPage(PageSetup{});
    if (!c.InitPage(PageSetup{})) return -1;
    const std::uint32_t lineBytes = c.Info().bytesPerLine;
    if (afterTenLines) {
        PageResult page;
        if (!c.AcquireChunk(lineBytes, kChunkLines, true, page)) return -1;
    } else {
        c.Info().status = 0;
    }
    GuardedBlock buffer(lineBytes - 1);
    const std::int32_t result = c.Driver().AcquireImage(buffer.Data(), lineBytes - 1, &c.Info());
    return buffer.GuardsIntact() ? result : -2;
}

struct BadInputCase {
    const char* name;
    std::function<std::int32_t(SimCaller&)> run;
    Observed esc;
    Observed fs;
};

// Results: PageWith 1 = the whole page arrived; InitWith 1 = the page was accepted; the others
// the export's own result. Status kUntouched: AcquireInfo was not written.
std::vector<BadInputCase> Cases() {
    const Observed wholePage{1, TARNWICK_ERROR_NONE, kAccepted};
    const Observed settingsRefused{0, TARNWICK_ERROR_DEVICE, kRefused};
    return {
        // Indexes past the halftone table send row 0's code.
        {"halftone_index_10", PageWith([](ScannerRecord& r, PageSetup&) { r.halftoneIndex = 10; }), wholePage,
         wholePage},
        {"halftone_index_max", PageWith([](ScannerRecord& r, PageSetup&) { r.halftoneIndex = 0xFFFFFFFFu; }), wholePage,
         wholePage},
        // Past the three areas means the option unit, which this scanner lacks: an empty window.
        {"area_select_3", PageWith([](ScannerRecord& r, PageSetup&) { r.areaSelect = 3; }), settingsRefused,
         settingsRefused},
        {"area_select_255", PageWith([](ScannerRecord& r, PageSetup&) { r.areaSelect = 255; }), settingsRefused,
         settingsRefused},
        // ESC: no format was ever chosen, so the line is empty; FS: no format of its own.
        {"pixel_type_9",
         InitWith([](ScannerRecord& r) { r.pixelType = 9; }),
         {0, TARNWICK_ERROR_EMPTY_LINE, kUntouched},
         settingsRefused},
        {"pixel_type_max",
         InitWith([](ScannerRecord& r) { r.pixelType = 0xFFFFFFFFu; }),
         {0, TARNWICK_ERROR_EMPTY_LINE, kUntouched},
         settingsRefused},
        // Types the ESC engine delivers (1 and 3 unconverted) and the FS engine has no format for.
        {"pixel_type_1", PageWith([](ScannerRecord& r, PageSetup&) { r.pixelType = TARNWICK_PIXEL_GRAY4; }), wholePage,
         settingsRefused},
        {"pixel_type_3", PageWith([](ScannerRecord& r, PageSetup&) { r.pixelType = TARNWICK_PIXEL_COLOUR_BITS; }),
         wholePage, settingsRefused},
        {"pixel_type_4", PageWith([](ScannerRecord& r, PageSetup&) { r.pixelType = TARNWICK_PIXEL_COLOUR_CUBE; }),
         wholePage, settingsRefused},
        {"width_0",
         InitWith([](ScannerRecord& r) { r.imageWidth = 0; }),
         {0, TARNWICK_ERROR_EMPTY_LINE, kUntouched},
         {0, TARNWICK_ERROR_EMPTY_LINE, kRefused}},
        // ESC cuts the window at the area's edge and pads the lines; FS refuses a width above 32752.
        {"width_32753",
         PageWith([](ScannerRecord& r, PageSetup&) { r.imageWidth = 32753; }),
         wholePage,
         {0, TARNWICK_ERROR_WINDOW_SIZE, kRefused}},
        {"width_max",
         InitWith([](ScannerRecord& r) { r.imageWidth = 0xFFFFFFFFu; }),
         {0, TARNWICK_ERROR_WINDOW_CUT, kRefused},
         {0, TARNWICK_ERROR_WINDOW_SIZE, kRefused}},
        {"width_deep_colour_line_too_long",
         InitWith([](ScannerRecord& r) {
             r.pixelType = TARNWICK_PIXEL_RGB48;
             r.imageWidth = 20000;
         }),
         {0, TARNWICK_ERROR_WINDOW_CUT, kRefused},
         {0, TARNWICK_ERROR_WINDOW_CUT, kRefused}},
        {"height_0", PageWith([](ScannerRecord& r, PageSetup&) { r.imageHeight = 0; }), settingsRefused,
         settingsRefused},
        // ESC level 8 refuses a height beyond 16 bits; FS scans to the area's bottom edge, and the
        // page then ends before its last line.
        {"height_70000",
         PageWith([](ScannerRecord& r, PageSetup&) { r.imageHeight = 70000; }),
         settingsRefused,
         {0, TARNWICK_ERROR_TRANSFER, kRefused}},
        {"height_max",
         PageWith([](ScannerRecord& r, PageSetup&) { r.imageHeight = 0xFFFFFFFFu; }),
         settingsRefused,
         {0, TARNWICK_ERROR_TRANSFER, kRefused}},
        // ESC cancels the scan with the next block (result 1: the cancel went through).
        {"buffer_short_first_call",
         [](SimCaller& c) { return ShortBuffer(c, false); },
         {1, TARNWICK_ERROR_EMPTY_LINE, kRefused},
         {0, TARNWICK_ERROR_EMPTY_LINE, kRefused}},
        {"buffer_short_mid_page",
         [](SimCaller& c) { return ShortBuffer(c, true); },
         {1, TARNWICK_ERROR_EMPTY_LINE, kRefused},
         {0, TARNWICK_ERROR_EMPTY_LINE, kRefused}},
        {"acquire_before_init",
         [](SimCaller& c) {
             c.SetPage(PageSetup{});
             GuardedBlock buffer(kPageWidth * kChunkLines);
             const std::int32_t result =
                 c.Driver().AcquireImage(buffer.Data(), static_cast<std::uint32_t>(buffer.Size()), &c.Info());
             return buffer.GuardsIntact() ? result : -2;
         },
         {0, TARNWICK_ERROR_FETCH_LINE, kRefused},
         {0, TARNWICK_ERROR_EMPTY_LINE, kRefused}},
        // ESC: no transfer buffer, no line to cancel: 0 with 4. FS: nothing under way, 1.
        {"abort_before_any_scan",
         [](SimCaller& c) { return c.Driver().AbortScan(); },
         {0, TARNWICK_ERROR_FETCH_LINE, kUntouched},
         {1, TARNWICK_ERROR_NONE, kUntouched}},
        {"abort_after_close_mid_page",
         [](SimCaller& c) {
             c.SetPage(PageSetup{});
             PageResult page;
             if (!c.InitPage(PageSetup{}) || !c.AcquireChunk(c.Info().bytesPerLine, kChunkLines, true, page)) return -1;
             c.Driver().CloseScanner(0);
             return c.Driver().AbortScan();
         },
         {0, TARNWICK_ERROR_FETCH_LINE, kAccepted},
         {1, TARNWICK_ERROR_NONE, kAccepted}},
    };
}

const char* const kProfiles[] = {"esc-b8", "fs-b8"};

// "esc" or "fs", from the simulator profile.
std::string EngineName(const char* profile) { return std::string(profile).substr(0, std::string(profile).find('-')); }

class BadInputTest : public ::testing::TestWithParam<std::tuple<const char*, BadInputCase>> {};

TEST_P(BadInputTest, GivesItsDocumentedOutcomeAndTouchesNothingElse) {
    const auto& [profile, c] = GetParam();
    SimCaller caller;
    ASSERT_TRUE(caller.Attach(profile));
    ASSERT_EQ(caller.Open(), 1);
    caller.Info().status = kUntouched;
    const std::int32_t result = c.run(caller);
    const Observed observed{result, caller.Driver().GetScanError(), caller.Info().status};
    EXPECT_EQ(observed, EngineName(profile) == "fs" ? c.fs : c.esc);
    EXPECT_TRUE(IsDriverErrorCode(observed.error));
    EXPECT_TRUE(caller.MemoryIntact());
    // The driver still works: a clean page after closing and opening again.
    caller.Driver().CloseScanner(0);
    ASSERT_EQ(caller.Open(), 1);
    EXPECT_TRUE(caller.ScanPage(PageSetup{}).complete);
    EXPECT_TRUE(caller.MemoryIntact());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest,
                         ::testing::Combine(::testing::ValuesIn(kProfiles), ::testing::ValuesIn(Cases())),
                         [](const auto& info) {
                             return EngineName(std::get<0>(info.param)) + "_engine_" + std::get<1>(info.param).name;
                         });

class UnloadedDriverTest : public ::testing::TestWithParam<const char*> {};

// After PMCloseScanner(3) mid-page the driver is gone: every export refuses with its failure
// value and touches nothing of the caller's, on each engine.
TEST_P(UnloadedDriverTest, ExportsAfterUnloadRefuseAndTouchNothing) {
    SimCaller caller;
    ASSERT_TRUE(caller.Attach(GetParam()));
    ASSERT_EQ(caller.Open(), 1);
    caller.SetPage(PageSetup{});
    ASSERT_TRUE(caller.InitPage(PageSetup{}));
    caller.Driver().CloseScanner(3);
    caller.Info().status = kUntouched;
    GuardedBlock buffer(kPageWidth * kChunkLines, 0xEE);
    test::ExpectExportsRefuseAfterUnload(caller.Driver(), caller.Record(), caller.Info(), buffer.Data(),
                                         static_cast<std::uint32_t>(buffer.Size()));
    EXPECT_EQ(caller.Info().status, kUntouched);
    EXPECT_TRUE(buffer.GuardsIntact());
    EXPECT_TRUE(caller.MemoryIntact());
}

INSTANTIATE_TEST_SUITE_P(Engines, UnloadedDriverTest, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return EngineName(info.param) + "_engine"; });

}  // namespace
}  // namespace tarnwick::reliability
