/*
 * Fetches a page from the driver in blocks of lines and hands it out one row at a time. Begin
 * comes first, since it checks the announced page and sizes the buffers; NextRow is then called
 * until it returns End or Failed. NextRow skips the rows above the window, fits and converts the
 * row, and gets its rows from NextDriverRow, which calls Fetch when the block is used up. The row
 * counters link these steps and also tell Abort whether the driver still has lines to deliver.
 */
#include "page_reader.h"

#include <algorithm>

namespace tarnwick::source {

namespace {

// Bytes asked for per PMAcquireImage call: a few rows, never the page.
constexpr std::size_t kTransferBytes = 256 * 1024;

}  // namespace

// The verdict's text is appended to `what`, so callers that ask the driver end `what` with a colon
// and a space.
void PageReader::Fail(const std::string& what, bool askDriver, std::string& error) {
    failure_ = {FailureKind::DriverError, what};
    if (askDriver) {
        failure_ = decideFailure_();
        failure_.message = what + failure_.message;
    }
    error = failure_.message;
}

bool PageReader::Begin(PMProgressCallback progress, std::string& error) {
    api_.initAcquire(kPageLayout, progress, &info_);
    if (info_.status != TARNWICK_ACQUIRE_OK) {
        Fail("the scanner refused the page settings: ", true, error);
        return false;
    }
    const LineFit& fit = request_.fit;
    const bool fitted = fit.droppedPixels != 0 || fit.repeatedPixels != 0;
    pageRows_ = info_.imageLines;
    // A page no longer than the rows to drop gives 0 here instead of wrapping round, and the check
    // below refuses it.
    const std::uint32_t rows = pageRows_ > request_.droppedRows ? pageRows_ - request_.droppedRows : 0;
    format_ = {fitted ? request_.askedWidth : info_.pixelsPerLine, rows, request_.kind, request_.dpi};
    bytesPerLine_ = info_.bytesPerLine;
    // The driver's row must hold the pixels the line is made of.
    const std::uint32_t rowPixels = fitted ? fit.droppedPixels + ScannedPixels() : format_.width;
    // With 8 pixels dropped, 100 asked for and 4 repeated, the driver's row must hold 8 + 96 = 104
    // pixels.
    const bool rowHolds = info_.pixelsPerLine >= rowPixels && bytesPerLine_ >= RowBytes({rowPixels, 1, request_.kind, 0});
    // At least one pixel of a fitted line must be scanned: ScannedPixels would otherwise be 0 or
    // wrap, and CopyPixelsFrom needs a last pixel to repeat.
    if (!rowHolds || format_.height == 0 || (fitted && fit.repeatedPixels >= request_.askedWidth)) {
        Fail("the driver announced a page it cannot deliver (" + std::to_string(bytesPerLine_) + " bytes per line, " +
                 std::to_string(format_.height) + " lines)",
             false, error);
        return false;
    }
    // At 3000 bytes per line this is 87 lines. A line longer than the block size still gets a
    // buffer of one line.
    linesPerCall_ = std::clamp<std::size_t>(kTransferBytes / bytesPerLine_, 1, 0xFFFF);
    buffer_.resize(linesPerCall_ * bytesPerLine_);
    // Left empty when no fitting is needed, which is how NextRow tells the two cases apart.
    fittedRow_.resize(fitted ? RowBytes(format_) : 0);
    info_.status = TARNWICK_ACQUIRE_LARGE_BUFFER;  // the driver's standard 65280-byte buffer
    return true;
}

PageReader::Result PageReader::Fetch(std::string& error) {
    started_ = true;
    api_.acquireImage(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()), &info_);
    if (info_.status != TARNWICK_ACQUIRE_OK) {
        Fail("the scan failed after " + std::to_string(rowsFetched_) + " of " + std::to_string(pageRows_) + " lines: ",
             true, error);
        return Result::Failed;
    }
    // The driver's count is capped by what the buffer holds and by what the page still lacks, so
    // reading stays inside the buffer and rowsFetched_ never passes pageRows_.
    rowsInBuffer_ = std::min({info_.linesDelivered, static_cast<std::uint32_t>(linesPerCall_),
                              pageRows_ - rowsFetched_});
    nextInBuffer_ = 0;
    rowsFetched_ += rowsInBuffer_;
    driverDone_ = info_.pageComplete != 0;
    // No lines with the page reported complete is let through; NextDriverRow then reports the
    // short page.
    if (rowsInBuffer_ == 0 && !driverDone_) {
        Fail("the driver delivered no lines", false, error);
        return Result::Failed;
    }
    return Result::Row;
}

PageReader::Result PageReader::NextRow(const std::uint8_t*& row, std::string& error) {
    std::uint8_t* out = nullptr;
    // rowsTaken_ already counts the row just taken: with 2 dropped rows, the first two are passed
    // over and the third is handed out. Later calls do not enter the loop.
    Result result = NextDriverRow(out, error);
    // Rows above the window asked for, where the engine could not start lower.
    while (result == Result::Row && rowsTaken_ <= request_.droppedRows) result = NextDriverRow(out, error);
    if (result != Result::Row) return result;
    if (!fittedRow_.empty()) {
        CopyPixelsFrom(out, bytesPerLine_, request_.fit.droppedPixels, ScannedPixels(), format_, fittedRow_.data());
        out = fittedRow_.data();
    }
    // The row is handed out once: it is converted where it lies.
    converter_.Convert(out, RowBytes(format_));
    row = out;
    return result;
}

PageReader::Result PageReader::NextDriverRow(std::uint8_t*& row, std::string& error) {
    if (failed_) {
        // The verdict stays that of the failure.
        error = failure_.message;
        return Result::Failed;
    }
    // Both are 0 at the start, so the first call fetches too.
    if (nextInBuffer_ == rowsInBuffer_) {
        // Comes before the driverDone_ test, so a page with all its rows ends normally whatever
        // the driver's flag says.
        if (rowsFetched_ == pageRows_) return Result::End;
        if (driverDone_) {
            Fail("the driver ended the page after " + std::to_string(rowsFetched_) + " of " +
                     std::to_string(pageRows_) + " lines",
                 false, error);
            failed_ = true;
            return Result::Failed;
        }
        if (Fetch(error) == Result::Failed) {
            failed_ = true;
            return Result::Failed;
        }
        // Only reached with driverDone_ set and rows still lacking, so the second call goes no
        // deeper and fails with the short page message.
        if (rowsInBuffer_ == 0) return NextDriverRow(row, error);
    }
    row = buffer_.data() + std::size_t{nextInBuffer_} * bytesPerLine_;
    ++nextInBuffer_;
    ++rowsTaken_;
    return Result::Row;
}

// Goes by the rows fetched, not those handed out. It changes no state, so a second call would send
// the abort again.
void PageReader::Abort() {
    // Nothing to cancel before the first transfer or once the driver has the whole page.
    if (started_ && !driverDone_ && !failed_ && rowsFetched_ < pageRows_) api_.abortScan();
}

}  // namespace tarnwick::source
