// The data source's side of one open scanner: it owns the ScannerRecord and the AcquireInfo and
// drives the driver's exports through a page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver_library.h"
#include "failure_verdict.h"
#include "image_format.h"
#include "page_reader.h"
#include "page_sink.h"
#include "scan_settings.h"
#include "tarnwick/record.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick::source {

enum class PageOutcome {
    Complete,
    Cancelled,     // cancel requested: the driver cancelled the page; the scanner stays usable
    ScanFailed,    // the driver reported an error
    WriteFailed,   // the sink could not take the page; the page was cancelled
};

struct PaperSize {
    double widthMm = 0;
    double heightMm = 0;
};

class ScannerSession {
public:
    explicit ScannerSession(const DriverApi& api);

    // PMOpenScanner. On failure `error` says what a person should know.
    bool Open(std::string& error);
    const ScannerRecord& Record() const { return record_; }

    // Switches to the source (PMEnableOption where the scanner has an option unit), computes the
    // window and fills the record's settings.
    bool Prepare(const ScanSettings& settings, std::string& error);

    // What Prepare had to change of the settings as asked: an area cut at the scanner's edge.
    const std::vector<std::string>& Adjustments() const { return notes_; }

    // Whether the scanner takes focus commands (command level 8 of either engine).
    bool HasFocusControl() const;
    // Whether the scanner mirrors a page (FS scanners, ESC scanners from command level 3).
    bool CanMirror() const;

    // PMSetFocus with the prepared settings; `position` receives the focus position. Refused on a
    // scanner without focus control, where the driver would only hand the position back.
    bool Focus(const FocusRequest& request, std::int32_t& position, std::string& error);

    // PMGetScanPaperSize for the source; false with a message when the scanner reports none.
    bool DetectedPaperSize(ScanSource source, PaperSize& size, std::string& error);

    // Scans one page with the prepared settings into `sink`, row by row. `progress` (may be null)
    // is handed to PMInitAcquire.
    // `cancelRequested` is asked before every transfer; when it says yes the page is cancelled
    // through the driver (PMAbortScan) and the scanner is left ready for the next page.
    PageOutcome ScanPage(PageSink& sink, PMProgressCallback progress, const std::function<bool()>& cancelRequested,
                         std::string& error);
    // The same, with the verdict of a failed page (its message is what `error` would say).
    PageOutcome ScanPage(PageSink& sink, PMProgressCallback progress, const std::function<bool()>& cancelRequested,
                         Failure& failure);

    // A page with the prepared settings, pulled row by row (what ScanPage does for a sink).
    PageReader Reader() {
        return PageReader(api_, {kind_, record_.resolution, lineFit_, askedWidth_, droppedRows_},
                          [this] { return DecideFailure(); });
    }

    // PMFeed; when no sheet comes in, `failure` tells an empty feeder from a jammed one.
    bool Feed(Failure& failure);
    bool Eject() { return api_.eject(0) != 0; }
    // Whether the document feeder holds a sheet (asks the feeder; false without one).
    bool FeederLoaded();

    // Why the operation that just failed failed: a plain cause first, then the driver's code and
    // its meaning. The scanner is asked at most once (a lost link and an option unit's fault
    // show in its status), so a front end keeps the verdict rather than asking again.
    Failure DecideFailure();

private:
    bool SelectSource(ScanSource source, std::string& error);

    const DriverApi& api_;
    ScannerRecord record_{};
    PixelKind kind_ = PixelKind::Rgb24;
    bool optionUnitSelected_ = false;
    // A window the engine cannot take as asked is scanned otherwise: what each line needs, the
    // width asked for, and the rows to drop at the start of the page.
    LineFit lineFit_;
    std::uint32_t askedWidth_ = 0;
    std::uint32_t droppedRows_ = 0;
    std::vector<std::string> notes_;
};

}  // namespace tarnwick::source
