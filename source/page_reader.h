// A page pulled row by row, for a caller that hands rows on as it is asked for them (a SANE
// backend's read) instead of pushing the page into a sink. Rows come out in the RowFormat the
// caller set (as the driver delivers them, see PixelKind, unless it set one); the driver is asked
// for more only when the rows fetched are used up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver_library.h"
#include "failure_verdict.h"
#include "row_format.h"
#include "image_format.h"
#include "scan_window.h"
#include "tarnwick/record.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick::source {

// Rows top-down, colour in the scanner's order (R, G, B), which is what PNG, TIFF and PNM
// store. Both engines deliver it unchanged for this layout.
inline constexpr std::uint32_t kPageLayout = TARNWICK_LAYOUT_TOP_DOWN_RGB;

// The page the record's settings ask for, as the session prepared it.
struct PageRequest {
    PixelKind kind = PixelKind::Rgb24;
    std::uint32_t dpi = 0;
    // A window the engine cannot take as asked is scanned from further left, or shorter at the
    // area's right edge: what each line needs (nothing: none of this), and the width asked for.
    LineFit fit;
    std::uint32_t askedWidth = 0;
    std::uint32_t droppedRows = 0;  // rows above the window, at the start of the page
};

class PageReader {
public:
    // `decideFailure` says why the driver failed; it is asked once for a failure.
    PageReader(const DriverApi& api, const PageRequest& request, std::function<Failure()> decideFailure)
        : api_(api), request_(request), decideFailure_(std::move(decideFailure)) {}

    // The sample order and polarity of the rows NextRow hands out.
    void SetRowFormat(const RowFormat& format) { converter_ = RowConverter(request_.kind, format); }

    // PMInitAcquire with the record's prepared settings. `progress` may be null.
    bool Begin(PMProgressCallback progress, std::string& error);
    // The page as the driver announced it (valid after Begin).
    const ImageFormat& Format() const { return format_; }

    enum class Result { Row, End, Failed };
    // The next row, valid until the next call; End once every row was handed out.
    Result NextRow(const std::uint8_t*& row, std::string& error);

    // Why Begin or NextRow failed: the verdict and the whole message (the `error` they gave).
    const Failure& LastFailure() const { return failure_; }

    // Cancels a page whose scan has started and has rows left (PMAbortScan), so that the
    // scanner is ready for the next page; does nothing otherwise.
    void Abort();

private:
    Result Fetch(std::string& error);
    // Keeps the failure and gives its message; a driver's failure is decided by `decideFailure_`,
    // one of the page's own (FailureKind::DriverError) has `what` alone.
    void Fail(const std::string& what, bool askDriver, std::string& error);
    // The next row as the driver delivered it, the rows above the window included.
    Result NextDriverRow(std::uint8_t*& row, std::string& error);
    // Pixels of the window asked for that the scanner sends.
    std::uint32_t ScannedPixels() const { return request_.askedWidth - request_.fit.repeatedPixels; }

    const DriverApi& api_;
    PageRequest request_;
    std::function<Failure()> decideFailure_;
    Failure failure_;
    RowConverter converter_;
    AcquireInfo info_{};
    ImageFormat format_;
    std::size_t bytesPerLine_ = 0;
    std::size_t linesPerCall_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint8_t> fittedRow_;  // a row as asked for, when the window was placed otherwise
    std::uint32_t pageRows_ = 0;       // rows the driver delivers, the dropped ones included
    std::uint32_t rowsFetched_ = 0;    // rows of the page the driver has delivered
    std::uint32_t rowsTaken_ = 0;      // of those, the rows taken out of the buffer
    std::uint32_t rowsInBuffer_ = 0;   // of those, the rows of the last transfer
    std::uint32_t nextInBuffer_ = 0;   // the next of them to hand out
    bool started_ = false;             // a transfer was asked for: the scanner is scanning
    bool driverDone_ = false;          // the driver reported the page complete
    bool failed_ = false;
};

}  // namespace tarnwick::source
