#include "scanner_session.h"

#include <cstdio>
#include <limits>

#include "error_text.h"

namespace tarnwick::source {

namespace {

constexpr std::uint32_t kFocusCommandLevel = 8;
// ESC scanners below command level 3 have no mirror command.
constexpr std::uint32_t kEscMirrorCommandLevel = 3;
// PMGetOptionStatus with the "no option unit" selector asks for the scanner itself.
constexpr std::uint32_t kScannerStatus = TARNWICK_OPTION_NONE;

// What of the asked area lies beyond the scanner's area and is cut off (ComputeScanWindow cuts it).
std::vector<std::string> CutNotes(const AreaRequest& request, AreaSize area) {
    // Lengths within a hundredth of a millimetre of the edge are taken as reaching it.
    constexpr double kSlackMm = 0.01;
    std::vector<std::string> notes;
    auto note = [&notes](const char* what, const char* option, double start, std::optional<double> length,
                         std::uint32_t hundredths) {
        const double areaMm = HundredthsToMillimetres(hundredths);
        if (!length || start + *length <= areaMm + kSlackMm) return;
        char text[160];
        std::snprintf(text, sizeof text, "the scan area is cut at the scanner's %s of %.1f mm (%s reach %.1f mm)",
                      what, areaMm, option, start + *length);
        notes.emplace_back(text);
    };
    note("width", "-l and -x", request.left.value_or(0), request.width, area.width);
    note("height", "-t and -y", request.top.value_or(0), request.height, area.height);
    return notes;
}

// The widest window the driver takes for the record's page (error 16 refuses wider lines than its
// transfers hold): PMInitAcquire is asked with narrower widths, which talks to no scanner. The
// record's width and the driver's error are as they were afterwards. 0 when no width is taken.
std::uint32_t WidestWidthTaken(const DriverApi& api, ScannerRecord& record) {
    const std::uint32_t asked = record.imageWidth;
    auto taken = [&api, &record](std::uint32_t width) {
        record.imageWidth = width;
        AcquireInfo info{};
        api.initAcquire(kPageLayout, nullptr, &info);
        // An accepted page may leave an earlier code standing: only a refusal is asked for its code.
        return info.status != TARNWICK_ACQUIRE_FAILED || api.getScanError() != TARNWICK_ERROR_WINDOW_CUT;
    };
    std::uint32_t low = 0;       // taken (or nothing)
    std::uint32_t high = asked;  // refused
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        (taken(middle) ? low : high) = middle;
    }
    taken(asked);
    record.imageWidth = asked;
    return low;
}

}  // namespace

ScannerSession::ScannerSession(const DriverApi& api) : api_(api) {
    // A scanner that does not report an option unit (level 1 has no command for it) leaves the
    // field as the caller set it.
    record_.optionKind = TARNWICK_OPTION_NONE;
}

Failure ScannerSession::DecideFailure() {
    FailureEvidence evidence;
    // Read first: a status request clears the driver's code.
    evidence.driverCode = api_.getScanError();
    evidence.feeder = record_.optionKind == TARNWICK_OPTION_ADF;
    evidence.resolution = record_.resolution;
    if (NeedsScannerStatus(evidence.driverCode)) {
        // One request: the option unit in use answers for the link as well as for itself.
        evidence.statusOfOptionUnit = optionUnitSelected_;
        evidence.status = api_.getOptionStatus(optionUnitSelected_ ? record_.optionKind : kScannerStatus);
    }
    if (evidence.driverCode == TARNWICK_ERROR_WINDOW_CUT && record_.resolution != 0) {
        evidence.widestWidth = WidestWidthTaken(api_, record_);
    }
    return JudgeFailure(evidence);
}

bool ScannerSession::Feed(Failure& failure) {
    if (api_.feed(0) != 0) return true;
    // The feeder's status tells an empty feeder from a jammed one.
    failure = JudgeRefusedFeed(record_.optionKind == TARNWICK_OPTION_ADF
                                   ? std::optional<std::int32_t>(api_.getOptionStatus(TARNWICK_OPTION_ADF))
                                   : std::nullopt);
    return false;
}

bool ScannerSession::FeederLoaded() {
    return record_.optionKind == TARNWICK_OPTION_ADF &&
           FeederFaultOf(api_.getOptionStatus(TARNWICK_OPTION_ADF)) != FeederFault::OutOfPaper;
}

bool ScannerSession::Open(std::string& error) {
    if (api_.openScanner(&record_) != 0) return true;
    const std::int32_t code = api_.getScanError();
    if (code == TARNWICK_ERROR_NONE) {
        // The driver loads inert when the port reports the scanner not ready.
        error = "the scanner is not ready: it does not answer (is it switched on and connected?)";
    } else {
        error = std::string("cannot open the scanner (is it switched on and connected?): ") + PlainCause(code, false) +
                "; driver " + DescribeDriverError(code);
    }
    return false;
}

bool ScannerSession::SelectSource(ScanSource source, std::string& error) {
    const std::uint32_t kind = record_.optionKind;
    if (source == ScanSource::Adf && kind != TARNWICK_OPTION_ADF) {
        error = "this scanner has no document feeder (--source ADF)";
        return false;
    }
    if (source == ScanSource::Transparency && kind != TARNWICK_OPTION_TPU) {
        error = "this scanner has no transparency unit (--source Transparency)";
        return false;
    }
    // Scanners without an option unit have nothing to switch.
    if (kind == TARNWICK_OPTION_NONE) return true;
    if (api_.enableOption(AreaSelectFor(source)) == 0) {
        error = "the scanner refused to switch the option unit: " + DecideFailure().message;
        return false;
    }
    return true;
}

bool ScannerSession::Prepare(const ScanSettings& settings, std::string& error) {
    const IntegerRange resolutions = ResolutionRange(record_);
    if (!resolutions.Contains(settings.resolution)) {
        error = "--resolution " + std::to_string(settings.resolution) + " is outside the scanner's range " +
                std::to_string(resolutions.low) + ".." + std::to_string(resolutions.high) + " dpi";
        return false;
    }
    if (settings.mirror && !CanMirror()) {
        error = "this scanner cannot mirror the page (--mirror)";
        return false;
    }
    if (!SelectSource(settings.source, error)) return false;
    ScanWindow window;
    const AreaSize area = SourceArea(record_, settings.source);
    if (!ComputeScanWindow(settings.area, area, settings.resolution, window, error)) return false;
    notes_ = CutNotes(settings.area, area);
    kind_ = PixelKindFor(settings.mode);
    askedWidth_ = window.widthPixels;
    lineFit_ = {};
    const WindowRule rule =
        record_.engineKind == TARNWICK_ENGINE_ESC ? EscWindowRule() : FsWindowRule(BitsPerSample(kind_));
    droppedRows_ = PlaceTopForEngine(window, settings.resolution, rule);
    // A mirrored window is placed from its right edge, which the engines handle themselves.
    if (!settings.mirror) {
        lineFit_ = PlaceWindowForEngine(window, area, settings.resolution, rule);
    }
    ApplyScanSettings(settings, window, record_);
    optionUnitSelected_ = settings.source != ScanSource::Flatbed;
    return true;
}

bool ScannerSession::HasFocusControl() const { return record_.commandLevel == kFocusCommandLevel; }

bool ScannerSession::CanMirror() const {
    return record_.engineKind == TARNWICK_ENGINE_FS || record_.commandLevel >= kEscMirrorCommandLevel;
}

bool ScannerSession::Focus(const FocusRequest& request, std::int32_t& position, std::string& error) {
    if (!HasFocusControl()) {
        error = "this scanner has no focus control";
        return false;
    }
    position = api_.setFocus(request.automatic ? 1 : 0, request.position);
    if (position == TARNWICK_FOCUS_FAILED) {
        error = "focusing failed: " + DecideFailure().message;
        return false;
    }
    return true;
}

bool ScannerSession::DetectedPaperSize(ScanSource source, PaperSize& size, std::string& error) {
    const std::uint32_t which = source == ScanSource::Flatbed ? TARNWICK_OPTION_NONE
                                : source == ScanSource::Adf   ? TARNWICK_OPTION_ADF
                                                              : TARNWICK_OPTION_TPU;
    // The option unit reports on its paper only while it is selected; the feeder's size is that of
    // the sheet in it, and an empty feeder has none to report.
    if (!SelectSource(source, error)) return false;
    if (source == ScanSource::Adf && FeederFaultOf(api_.getOptionStatus(which)) == FeederFault::OutOfPaper) {
        error = "the document feeder is empty";
        return false;
    }
    constexpr std::uint32_t kUntouched = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t width = kUntouched;
    std::uint32_t height = kUntouched;
    const std::int32_t code = api_.getScanPaperSize(which, &width, &height);
    if (code != TARNWICK_ERROR_NONE) {
        error = "the paper size could not be read: " + DescribeDriverError(code);
        return false;
    }
    if (width == kUntouched || height == kUntouched) {
        error = "the scanner reports no paper size for this source";
        return false;
    }
    // The FS engine answers in 1/100 inch, the ESC engine in pixels at the top resolution.
    const double unitsPerInch = record_.engineKind == TARNWICK_ENGINE_FS ? 100.0 : record_.highResolution;
    if (unitsPerInch <= 0) {
        error = "the scanner reports no top resolution to measure the paper size with";
        return false;
    }
    size.widthMm = UnitsToMillimetres(width, unitsPerInch);
    size.heightMm = UnitsToMillimetres(height, unitsPerInch);
    return true;
}

PageOutcome ScannerSession::ScanPage(PageSink& sink, PMProgressCallback progress,
                                     const std::function<bool()>& cancelRequested, std::string& error) {
    Failure failure;
    const PageOutcome outcome = ScanPage(sink, progress, cancelRequested, failure);
    error = failure.message;
    return outcome;
}

PageOutcome ScannerSession::ScanPage(PageSink& sink, PMProgressCallback progress,
                                     const std::function<bool()>& cancelRequested, Failure& failure) {
    PageReader page = Reader();
    page.SetRowFormat(sink.WantedRowFormat());
    std::string error;
    const auto scanFailed = [&] {
        failure = page.LastFailure();
        return PageOutcome::ScanFailed;
    };
    const auto writeFailed = [&] {
        failure = {FailureKind::DriverError, sink.Error()};
        return PageOutcome::WriteFailed;
    };
    if (!page.Begin(progress, error)) return scanFailed();
    if (!sink.Begin(page.Format())) return writeFailed();
    for (;;) {
        if (cancelRequested()) {
            page.Abort();
            return PageOutcome::Cancelled;
        }
        const std::uint8_t* row = nullptr;
        const PageReader::Result result = page.NextRow(row, error);
        if (result == PageReader::Result::End) break;
        if (result == PageReader::Result::Failed) return scanFailed();
        if (!sink.WriteRow(row)) {
            page.Abort();
            return writeFailed();
        }
    }
    if (!sink.Finish()) return writeFailed();
    return PageOutcome::Complete;
}

}  // namespace tarnwick::source
