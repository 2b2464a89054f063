/*
 * Builds the driver operations that the fault and hostile tests replay. Each scenario pairs a
 * simulator profile with a setup step, which must succeed, and an operate step, which returns a
 * success flag and a list of figures. The tests run operate once on a well-behaved scanner and
 * again on a disturbed one, then compare the figures, so these must repeat exactly from run to
 * run. Names must be unique because gtest builds test names from them, and their prefix also
 * decides which outcomes count as pages.
 */
#include "scenarios.h"

#include "instant_sleep.h"

namespace tarnwick::reliability {

namespace {

constexpr std::int32_t kFocusFailed = -100;
constexpr std::int32_t kStatusRequestFailed = 7;

bool OpenOnly(SimCaller& c) { return c.Open() == 1; }

bool OpenWithPage(SimCaller& c) {
    if (c.Open() != 1) return false;
    c.SetPage(PageSetup{});
    return true;
}

// Widens each byte to 64 bits so that page data and return codes fit one list and compare with a
// single ==.
void AppendBytes(std::vector<std::int64_t>& values, const std::vector<std::uint8_t>& bytes) {
    values.insert(values.end(), bytes.begin(), bytes.end());
}

// What a data source reads from the record after opening. Left out: the engine serving the
// scanner (a failed probe serves an FS scanner with the ESC engine, as it should) and the
// model name (the ESC engine opens a scanner whose model query fails as an unknown model).
Outcome OpenScanner(SimCaller& c) {
    // The figures are filled in even when opening failed; the fault test compares them only when
    // the run claims success.
    Outcome o;
    o.succeeded = c.Open() == 1;
    const ScannerRecord& r = c.Record();
    o.values = {r.commandLevel, r.levelString[0], r.levelString[1], r.optionKind,    r.areaCount,
                r.mainWidth,    r.mainHeight,     r.lowResolution,  r.highResolution, r.halftoneCount,
                r.levelClass};
    // Takes the whole array, so a change behind a terminator would show up as well.
    o.values.insert(o.values.end(), r.modelCode, r.modelCode + sizeof r.modelCode);
    return o;
}

// Opening is itself the operation, so setup does nothing. The true flag makes the fault test count
// port calls from loading the driver; the other scenarios count only from the end of setup.
Scenario OpenScenario(const std::string& profile) {
    return {"open_" + profile, profile, true, [](SimCaller&) { return true; }, OpenScanner};
}

// Type 7 with reduceDepth on esc-b8 gives "page_esc-b8_type7_reduced"; without the suffix both
// depths would share a name. DeliversPage relies on the "page_" prefix.
std::string PageName(const std::string& profile, const PageSetup& pageSetup) {
    std::string name = "page_" + profile + "_type" + std::to_string(pageSetup.pixelType);
    if (pageSetup.reduceDepth) name += "_reduced";
    return name;
}

// The page setup is captured by value because the scenario outlives the loop variable it was built
// from.
Scenario PageScenario(const std::string& profile, const PageSetup& pageSetup) {
    return {PageName(profile, pageSetup), profile, false, OpenOnly, [pageSetup](SimCaller& c) {
                const PageResult page = c.ScanPage(pageSetup);
                Outcome o{page.complete, {}};
                AppendBytes(o.values, page.lines);
                return o;
            }};
}

// Ten lines, then PMAbortScan in mid-page.
Scenario AbortScenario(const std::string& profile) {
    // Setup already starts the page, so the first fault hits the fetching of lines and later ones
    // reach the abort.
    return {"abort_" + profile, profile, false,
            [](SimCaller& c) {
                if (!OpenWithPage(c)) return false;
                return c.InitPage(PageSetup{});
            },
            [](SimCaller& c) {
                PageResult part;
                const bool delivered = c.AcquireChunk(c.Info().bytesPerLine, kChunkLines, true, part);
                // Aborts even when the chunk failed, which also exercises an abort after an error;
                // success still needs both calls to work.
                const std::int32_t aborted = c.Driver().AbortScan();
                Outcome o{delivered && aborted != 0, {aborted}};
                AppendBytes(o.values, part.lines);
                return o;
            }};
}

// Manual focus sets position 10; automatic focus measures (and waits 20 seconds, instantly here).
Scenario FocusScenario(const std::string& profile, bool automatic) {
    return {(automatic ? "autofocus_" : "focus_") + profile, profile, false, OpenWithPage,
            [automatic](SimCaller& c) {
                // Drops sleep recorded during setup, so the later reading covers this focus call
                // alone.
                TakeSleptMilliseconds();
                const std::int32_t position = c.Driver().SetFocus(automatic ? 1 : 0, automatic ? 0 : 10);
                const std::int32_t error = c.Driver().GetScanError();
                const auto slept = static_cast<std::int64_t>(TakeSleptMilliseconds());
                // The slept time is one of the figures: a run that reports success after a shorter
                // or longer wait than the clean one counts as a wrong result.
                return Outcome{position != kFocusFailed && error == 0, {position, slept}};
            }};
}

Scenario OptionStatusScenario(const std::string& profile) {
    return {"status_" + profile, profile, false, OpenOnly, [](SimCaller& c) {
                Outcome o{true, {}};
                for (std::uint32_t which = 0; which <= 2; ++which) {
                    const std::int32_t code = c.Driver().GetOptionStatus(which);
                    // Only the request failure code counts against success; other codes are
                    // legitimate answers and are compared as figures. One failure sticks, yet the
                    // remaining selectors are still queried.
                    o.succeeded = o.succeeded && code != kStatusRequestFailed;
                    o.values.push_back(code);
                }
                return o;
            }};
}

Scenario PaperSizeScenario(const std::string& profile) {
    return {"paper_" + profile, profile, false, OpenOnly, [](SimCaller& c) {
                Outcome o{true, {}};
                for (std::uint32_t which = 0; which <= 2; ++which) {
                    // Declared inside the loop so that a call leaving them unwritten records 0,
                    // not the size from the previous selector.
                    std::uint32_t width = 0;
                    std::uint32_t height = 0;
                    const std::int32_t code = c.Driver().GetScanPaperSize(which, &width, &height);
                    o.succeeded = o.succeeded && code == 0;
                    o.values.insert(o.values.end(), {code, width, height});
                }
                return o;
            }};
}

Scenario EnableOptionScenario(const std::string& profile) {
    return {"enable_" + profile, profile, false, OpenOnly, [](SimCaller& c) {
                const std::int32_t enabled = c.Driver().EnableOption(1);
                return Outcome{enabled == 1, {enabled}};
            }};
}

Scenario FeedScenario(const std::string& profile) {
    return {"feed_" + profile, profile, false, OpenOnly, [](SimCaller& c) {
                const std::int32_t fed = c.Driver().Feed(0);
                return Outcome{fed == 1, {fed}};
            }};
}

// Only a sheet whose scan was started can be ejected: a page first.
Scenario EjectScenario(const std::string& profile) {
    // The page belongs to setup, so faults are injected into the eject alone.
    return {"eject_" + profile, profile, false,
            [](SimCaller& c) { return c.Open() == 1 && c.ScanPage(PageSetup{}).complete; },
            [](SimCaller& c) {
                const std::int32_t ejected = c.Driver().Eject(0);
                return Outcome{ejected == 1, {ejected}};
            }};
}

Scenario ResetScenario(const std::string& profile) {
    return {"reset_" + profile, profile, false, OpenOnly, [](SimCaller& c) {
                const std::int32_t reset = c.Driver().Reset();
                return Outcome{reset == 1, {reset}};
            }};
}

// Every pixel type an engine delivers; 7 and 8 with and without reduceDepth.
std::vector<PageSetup> PixelTypes(const std::vector<std::uint32_t>& types) {
    // Types 7 and 8 appear twice: {0, 2, 5, 7} yields five setups, the last two being type 7 at
    // both depths.
    std::vector<PageSetup> pageSetups;
    for (std::uint32_t type : types) {
        pageSetups.push_back(PageSetup{type, 0});
        if (type == 7 || type == 8) pageSetups.push_back(PageSetup{type, 1});
    }
    return pageSetups;
}

}  // namespace

std::vector<Scenario> FaultScenarios() {
    std::vector<Scenario> all;
    // Each ESC level family (level 1 without ESC 'f', levels 2-3, A5, 6-8) and FS scanners.
    for (const char* profile : {"esc-b3", "esc-b4", "esc-b5", "esc-a5", "esc-b6", "esc-b7", "esc-b8", "esc-b8,adf-caps",
                                "esc-b6,tpu", "fs-b3", "fs-b4", "fs-b8", "fs-b8,adf-caps"}) {
        all.push_back(OpenScenario(profile));
    }
    // Nine types give eleven pages here; the six on the next line give eight.
    for (const PageSetup& pageSetup : PixelTypes({0, 1, 2, 3, 4, 5, 6, 7, 8})) all.push_back(PageScenario("esc-b8", pageSetup));
    for (const PageSetup& pageSetup : PixelTypes({0, 2, 5, 6, 7, 8})) all.push_back(PageScenario("fs-b8", pageSetup));
    // A grey page on every other level family (level 1 has one line per block, no block mode),
    // and on a model whose resolutions the driver doubles.
    for (const char* profile : {"esc-b3", "esc-b4", "esc-b5", "esc-a5", "esc-b6", "esc-b7", "tq-4200", "fs-b3",
                                "fs-b4", "fs-b5", "fs-b6", "fs-b7", "tq-5800x"}) {
        // esc-b8 and fs-b8 are absent from this list because their type 2 page was added above,
        // and a second one would repeat its name.
        all.push_back(PageScenario(profile, PageSetup{2, 0}));
    }
    for (const char* profile : {"esc-b8,adf", "fs-b8,adf"}) {
        all.push_back(AbortScenario(profile));
        all.push_back(FocusScenario(profile, false));
        all.push_back(FocusScenario(profile, true));
        all.push_back(OptionStatusScenario(profile));
        // The added option becomes part of the scenario name as well as the profile.
        all.push_back(PaperSizeScenario(std::string(profile) + ",paper=a4"));
        all.push_back(EnableOptionScenario(profile));
        all.push_back(FeedScenario(std::string(profile) + ",sheets=3"));
        all.push_back(EjectScenario(profile));
        all.push_back(ResetScenario(profile));
    }
    for (const char* profile : {"esc-b6,tpu", "fs-b6,tpu"}) {
        all.push_back(OptionStatusScenario(profile));
        all.push_back(PaperSizeScenario(profile));
    }
    return all;
}

// Ten scenarios per engine, kept shorter than the fault list because the whole list runs again for
// every hostile option. That option is appended to the profile, so it is active during setup too.
std::vector<Scenario> HostileScenarios() {
    std::vector<Scenario> all;
    for (const char* profile : {"esc-b8,adf", "fs-b8,adf"}) {
        all.push_back(OpenScenario(profile));
        for (const PageSetup& pageSetup : PixelTypes({0, 2, 5, 7})) all.push_back(PageScenario(profile, pageSetup));
        all.push_back(AbortScenario(profile));
        all.push_back(OptionStatusScenario(profile));
        all.push_back(PaperSizeScenario(profile));
        all.push_back(FocusScenario(profile, true));
    }
    return all;
}

// Matches only at position 0, so "paper_" and "abort_" scenarios are excluded. The hostile test
// demands figures equal to the clean run just for the scenarios accepted here.
bool DeliversPage(const Scenario& scenario) { return scenario.name.rfind("page_", 0) == 0; }

}  // namespace tarnwick::reliability
