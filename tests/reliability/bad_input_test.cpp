// What a careless caller can hand the driver: settings outside their ranges, buffers shorter
// than a line, calls out of order, calls after the driver was unloaded. Each case, on each
// engine, must give its documented result and error code, touch nothing outside the caller's
// record, AcquireInfo and buffers, and leave the driver able to scan a clean page.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver_codes.h"
#include "sim_caller.h"
#include "sim_control.h"

namespace tarnwick::reliability {
namespace {

constexpr std::uint32_t kUntouched = 0x77;  // AcquireInfo status before the case: not written
constexpr std::uint32_t kRefused = 2;
constexpr std::uint32_t kAccepted = 1;

struct Observed {
    std::int32_t result;  // the case's own figure (see each case)
    std::int32_t error;   // PMGetScanError afterwards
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
        c.Driver().InitAcquire(1, nullptr, &c.Info());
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
    const Observed wholePage{1, 0, kAccepted};
    const Observed settingsRefused{0, 22, kRefused};
    return {
        // Indexes past the halftone table send row 0's code.
        {"halftone_index_10", PageWith([](ScannerRecord& r, PageSetup&) { r.halftoneIndex = 10; }), wholePage,
         wholePage},
        {"halftone_index_max", PageWith([](ScannerRecord& r, PageSetup&) { r.halftoneIndex = 0xFFFFFFFFu; }),
         wholePage, wholePage},
        // Past the three areas means the option unit, which this scanner lacks: an empty window.
        {"area_select_3", PageWith([](ScannerRecord& r, PageSetup&) { r.areaSelect = 3; }), settingsRefused,
         settingsRefused},
        {"area_select_255", PageWith([](ScannerRecord& r, PageSetup&) { r.areaSelect = 255; }), settingsRefused,
         settingsRefused},
        // ESC: no format was ever chosen, so the line is empty; FS: no format of its own.
        {"pixel_type_9", InitWith([](ScannerRecord& r) { r.pixelType = 9; }), {0, 1, kUntouched}, settingsRefused},
        {"pixel_type_max", InitWith([](ScannerRecord& r) { r.pixelType = 0xFFFFFFFFu; }), {0, 1, kUntouched},
         settingsRefused},
        // Types the ESC engine delivers (1 and 3 unconverted) and the FS engine has no format for.
        {"pixel_type_1", PageWith([](ScannerRecord& r, PageSetup&) { r.pixelType = 1; }), wholePage, settingsRefused},
        {"pixel_type_3", PageWith([](ScannerRecord& r, PageSetup&) { r.pixelType = 3; }), wholePage, settingsRefused},
        {"pixel_type_4", PageWith([](ScannerRecord& r, PageSetup&) { r.pixelType = 4; }), wholePage, settingsRefused},
        {"width_0", InitWith([](ScannerRecord& r) { r.imageWidth = 0; }), {0, 1, kUntouched}, {0, 1, kRefused}},
        // ESC cuts the window at the area's edge and pads the lines; FS refuses a width above 32752.
        {"width_32753", PageWith([](ScannerRecord& r, PageSetup&) { r.imageWidth = 32753; }), wholePage,
         {0, 35, kRefused}},
        {"width_max", InitWith([](ScannerRecord& r) { r.imageWidth = 0xFFFFFFFFu; }), {0, 16, kRefused},
         {0, 35, kRefused}},
        {"width_deep_colour_line_too_long", InitWith([](ScannerRecord& r) {
             r.pixelType = 7;
             r.imageWidth = 20000;
         }),
         {0, 16, kRefused}, {0, 16, kRefused}},
        {"height_0", PageWith([](ScannerRecord& r, PageSetup&) { r.imageHeight = 0; }), settingsRefused,
         settingsRefused},
        // ESC level 8 refuses a height beyond 16 bits; FS scans to the area's bottom edge, and the
        // page then ends before its last line.
        {"height_70000", PageWith([](ScannerRecord& r, PageSetup&) { r.imageHeight = 70000; }), settingsRefused,
         {0, 9, kRefused}},
        {"height_max", PageWith([](ScannerRecord& r, PageSetup&) { r.imageHeight = 0xFFFFFFFFu; }), settingsRefused,
         {0, 9, kRefused}},
        // ESC cancels the scan with the next block (result 1: the cancel went through).
        {"buffer_short_first_call", [](SimCaller& c) { return ShortBuffer(c, false); }, {1, 1, kRefused},
         {0, 1, kRefused}},
        {"buffer_short_mid_page", [](SimCaller& c) { return ShortBuffer(c, true); }, {1, 1, kRefused},
         {0, 1, kRefused}},
        {"acquire_before_init",
         [](SimCaller& c) {
             c.SetPage(PageSetup{});
             GuardedBlock buffer(kPageWidth * kChunkLines);
             const std::int32_t result =
                 c.Driver().AcquireImage(buffer.Data(), static_cast<std::uint32_t>(buffer.Size()), &c.Info());
             return buffer.GuardsIntact() ? result : -2;
         },
         {0, 4, kRefused}, {0, 1, kRefused}},
        // ESC: no transfer buffer, no line to cancel: 0 with 4. FS: nothing under way, 1.
        {"abort_before_any_scan", [](SimCaller& c) { return c.Driver().AbortScan(); }, {0, 4, kUntouched},
         {1, 0, kUntouched}},
        {"abort_after_close_mid_page",
         [](SimCaller& c) {
             c.SetPage(PageSetup{});
             PageResult page;
             if (!c.InitPage(PageSetup{}) || !c.AcquireChunk(c.Info().bytesPerLine, kChunkLines, true, page)) return -1;
             c.Driver().CloseScanner(0);
             return c.Driver().AbortScan();
         },
         {0, 4, kAccepted}, {1, 0, kAccepted}},
    };
}

class BadInputTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BadInputTest, EachCaseGivesItsDocumentedOutcomeAndTouchesNothingElse) {
    const std::string profile = GetParam();
    const bool fs = profile.rfind("fs", 0) == 0;
    for (const BadInputCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        SimCaller caller;
        ASSERT_TRUE(caller.Attach(profile));
        ASSERT_EQ(caller.Open(), 1);
        caller.Info().status = kUntouched;
        const std::int32_t result = c.run(caller);
        const Observed observed{result, caller.Driver().GetScanError(), caller.Info().status};
        EXPECT_EQ(observed, fs ? c.fs : c.esc);
        EXPECT_TRUE(IsDriverErrorCode(observed.error));
        EXPECT_TRUE(caller.MemoryIntact());
        // The driver still works: a clean page after closing and opening again.
        caller.Driver().CloseScanner(0);
        ASSERT_EQ(caller.Open(), 1);
        EXPECT_TRUE(caller.ScanPage(PageSetup{}).complete);
        EXPECT_TRUE(caller.MemoryIntact());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BadInputTest, ::testing::Values("esc-b8", "fs-b8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(0, 2) + "_engine";
                         });

// After PMCloseScanner(3) the driver is gone: every export refuses with its failure value and
// touches nothing of the caller's.
TEST_P(BadInputTest, ExportsAfterUnloadRefuseAndTouchNothing) {
    SimCaller caller;
    ASSERT_TRUE(caller.Attach(GetParam()));
    ASSERT_EQ(caller.Open(), 1);
    caller.SetPage(PageSetup{});
    ASSERT_TRUE(caller.InitPage(PageSetup{}));
    test::LoadedDriver& d = caller.Driver();
    d.CloseScanner(3);
    const std::vector<std::uint8_t> recordBefore(reinterpret_cast<const std::uint8_t*>(&caller.Record()),
                                                 reinterpret_cast<const std::uint8_t*>(&caller.Record()) +
                                                     sizeof(ScannerRecord));
    caller.Info().status = kUntouched;
    GuardedBlock buffer(kPageWidth * kChunkLines, 0xEE);
    std::uint32_t width = 0xDEADu;
    std::uint32_t height = 0xBEEFu;
    EXPECT_EQ(d.GetScanError(), 0);
    EXPECT_EQ(d.OpenScanner(&caller.Record()), 0);
    EXPECT_EQ(d.InitAcquire(1, nullptr, &caller.Info()), 0);
    EXPECT_EQ(d.AcquireImage(buffer.Data(), static_cast<std::uint32_t>(buffer.Size()), &caller.Info()), 0);
    EXPECT_EQ(d.AbortScan(), 0);
    EXPECT_EQ(d.GetOptionStatus(0), 7);
    EXPECT_EQ(d.EnableOption(1), 0);
    EXPECT_EQ(d.SetFocus(0, 10), -100);
    EXPECT_EQ(d.GetScanPaperSize(2, &width, &height), 7);
    EXPECT_EQ(d.Feed(0), 0);
    EXPECT_EQ(d.Eject(0), 0);
    EXPECT_EQ(d.Reset(), 0);
    d.CloseScanner(3);  // a second unload is harmless
    EXPECT_EQ(d.GetScanError(), 0);
    EXPECT_EQ(width, 0xDEADu);
    EXPECT_EQ(height, 0xBEEFu);
    EXPECT_EQ(caller.Info().status, kUntouched);
    EXPECT_TRUE(buffer.GuardsIntact());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.Data(), buffer.Data() + buffer.Size()),
              std::vector<std::uint8_t>(buffer.Size(), 0xEE));
    EXPECT_EQ(std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&caller.Record()),
                                        reinterpret_cast<const std::uint8_t*>(&caller.Record()) + sizeof(ScannerRecord)),
              recordBefore);
    EXPECT_TRUE(caller.MemoryIntact());
}

}  // namespace
}  // namespace tarnwick::reliability
