/*
 * Takes a page from the scanner session through a PageReader and delivers it by one of three
 * routes: a DIB, memory strips or a file. StartPage creates the reader and fixes the page's
 * format, the transfers pull rows through ReadRow, and EndPage drops the reader and counts the
 * page. The routes share rowsDone_: native and file transfers need it at 0, while strips continue
 * from it. A page that fails during transfer is aborted but stays in page_ until EndPage.
 */
#include "page_job.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bitmap.h"
#include "scan_window.h"
#include "tiff_header.h"

namespace tarnwick::twain {

// Kinds not listed, such as RefusedSettings and DriverError, end as TWCC_OPERATIONERROR.
TW_UINT16 ConditionFor(source::FailureKind kind) {
    switch (kind) {
        case source::FailureKind::NoDocuments: return TWCC_NOMEDIA;
        case source::FailureKind::Jam: return TWCC_PAPERJAM;
        case source::FailureKind::LostLink:
        case source::FailureKind::NotReady: return TWCC_CHECKDEVICEONLINE;
        case source::FailureKind::AccessDenied: return TWCC_DENIED;
        case source::FailureKind::AreaTooLarge: return TWCC_BADVALUE;
        default: return TWCC_OPERATIONERROR;
    }
}

std::uint32_t ExpectedRowBytes(const Negotiation& negotiation) {
    // Goes through the same Settings() that StartPage prepares with; the height is given as 1
    // because one row's length is wanted.
    const source::ScanSettings settings = negotiation.Settings();
    const source::ScanWindow window =
        source::ExpectedScanWindow(settings.area, negotiation.catalogue.Area(settings.source), settings.resolution);
    return static_cast<std::uint32_t>(
        source::RowBytes({window.widthPixels, 1, source::PixelKindFor(settings.mode), settings.resolution}));
}

// The settings are copied, so later negotiation does not touch a running job. The session is only
// referenced and must outlive the job, whose destructor may still abort and eject.
PageJob::PageJob(source::ScannerSession& session, const Negotiation& settings)
    : session_(session), settings_(settings) {}

PageJob::~PageJob() { EndPage(); }

bool PageJob::StartPage(source::Failure& failure) {
    std::string error;
    if (!session_.Prepare(settings_.Settings(), error)) {
        failure = {source::FailureKind::RefusedSettings, error};
        return false;
    }
    pageFromFeeder_ = settings_.feederEnabled;
    // A failed feed returns before page_ exists, so nothing is aborted or ejected for it.
    if (pageFromFeeder_ && !session_.Feed(failure)) return false;
    page_.emplace(session_.Reader());
    if (!page_->Begin(nullptr, error)) {
        // The failure is copied out before DropPage destroys the reader that holds it. A page that
        // never began is not added to pagesEnded_.
        failure = page_->LastFailure();
        DropPage();
        return false;
    }
    format_ = page_->Format();
    rowsDone_ = 0;
    return true;
}

// Needs a page. The reader is aborted and destroyed before the sheet is ejected.
void PageJob::DropPage() {
    page_->Abort();
    page_.reset();
    if (pageFromFeeder_) session_.Eject();
}

void PageJob::EndPage() {
    // Makes repeated calls harmless: a page is counted and ejected once, and the destructor does
    // nothing after a normal end.
    if (!page_) return;
    DropPage();
    ++pagesEnded_;
}

bool PageJob::WantsAnotherPage() const {
    if (stopRequested_) return false;
    if (settings_.transferCount == -1) return settings_.feederEnabled;
    // With a count of 3 this is true after 0, 1 or 2 ended pages and false after the third.
    return pagesEnded_ < static_cast<std::uint32_t>(settings_.transferCount);
}

TW_UINT16 PageJob::PendingCount() const {
    if (!page_) return 0;
    if (settings_.transferCount == -1) return settings_.feederEnabled && !stopRequested_ ? 0xFFFF : 1;
    if (stopRequested_) return 1;
    // The current page is not yet in pagesEnded_, so it is included: with a count of 3 and one
    // page ended, the second page reports 2.
    return static_cast<TW_UINT16>(settings_.transferCount - pagesEnded_);
}

void PageJob::UseRowFormat(bool bitmap) {
    // Bitmaps store colour as B, G, R; memory strips and TIFF files as R, G, B. Bi-level 1 is
    // white in both (the bitmap's palette, TWAIN's chocolate flavour), as the driver delivers it.
    page_->SetRowFormat({source::SampleOrder::LittleEndian, source::BilevelOnes::White,
                         bitmap ? source::ColourOrder::Bgr : source::ColourOrder::Rgb});
}

// Callers never ask for more than format_.height rows, so an End from the reader is a failure
// here. rowsDone_ advances only when a row was copied.
bool PageJob::ReadRow(std::uint8_t* out, source::Failure& failure) {
    const std::uint8_t* row = nullptr;
    std::string error;
    switch (page_->NextRow(row, error)) {
        case source::PageReader::Result::Row:
            std::memcpy(out, row, source::RowBytes(format_));
            ++rowsDone_;
            return true;
        case source::PageReader::Result::End:
            failure = {source::FailureKind::DriverError, "the page ended before its last row"};
            return false;
        case source::PageReader::Result::Failed: break;
    }
    failure = page_->LastFailure();
    return false;
}

bool PageJob::ReadBitmapRows(std::byte* pixels, std::size_t stride, source::Failure& failure) {
    UseRowFormat(true);
    for (std::uint32_t row = rowsDone_; row < format_.height; ++row) {
        // The page arrives top row first and the DIB is stored bottom-up: with a height of 100,
        // row 0 goes to 99 * stride and row 99 to offset 0.
        if (!ReadRow(reinterpret_cast<std::uint8_t*>(pixels + (format_.height - 1 - row) * stride), failure))
            return false;
    }
    return true;
}

Reply PageJob::Failed(const source::Failure& failure) {
    // The page is over: the scanner is left ready for the next.
    page_->Abort();
    return {TWRC_FAILURE, ConditionFor(failure.kind)};
}

Reply PageJob::Native(const ManagerMemory& memory, TW_HANDLE& image) {
    if (!page_ || rowsDone_ != 0) return {TWRC_FAILURE, TWCC_SEQERROR};
    if (!HasBitmapForm(format_.kind)) return {TWRC_FAILURE, TWCC_BADVALUE};
    const DibLayout layout = DibLayoutOf(format_);
    const TW_HANDLE handle = memory.Allocate(layout.headerBytes + layout.imageBytes);
    if (handle == nullptr) return {TWRC_FAILURE, TWCC_LOWMEMORY};
    source::Failure failure;
    bool read = false;
    {
        // The inner scope ends the lock before the handle is freed or handed to the application.
        LockedHandle locked(memory, handle);
        if (locked.Data() != nullptr) {
            WriteDibHeader(format_, layout, locked.Data());
            read = ReadBitmapRows(locked.Data() + layout.headerBytes, layout.stride, failure);
        } else {
            failure = {source::FailureKind::DriverError, "no memory for the image"};
        }
    }
    if (!read) {
        memory.Free(handle);
        return Failed(failure);
    }
    image = handle;
    return {TWRC_XFERDONE, TWCC_SUCCESS};
}

Reply PageJob::MemoryStrip(const ManagerMemory& memory, TW_IMAGEMEMXFER& transfer) {
    if (!page_) return {TWRC_FAILURE, TWCC_SEQERROR};
    // The row format is chosen once, before the first strip; later strips carry on with it.
    if (rowsDone_ == 0) UseRowFormat(false);
    const std::uint32_t rowBytes = RowBytes();
    const bool sourceOwns = (transfer.Memory.Flags & TWMF_DSOWNS) != 0;
    if (sourceOwns) {
        // The largest whole number of rows within 64 KiB, but at least one: rows of 2550 bytes
        // give 25 * 2550 = 63750, and a row of 70000 bytes gives 70000. The job keeps ownership,
        // and the next source-owned strip reuses the buffer.
        stripRows_.resize(std::max<std::size_t>(rowBytes, 64 * 1024 / rowBytes * rowBytes));
        transfer.Memory = {TWMF_DSOWNS | TWMF_POINTER, static_cast<TW_UINT32>(stripRows_.size()), stripRows_.data()};
    }
    if (transfer.Memory.TheMem == nullptr || transfer.Memory.Length < rowBytes) return {TWRC_FAILURE, TWCC_BADVALUE};
    const bool handle = !sourceOwns && (transfer.Memory.Flags & TWMF_HANDLE) != 0;
    std::optional<LockedHandle> locked;
    if (handle) locked.emplace(memory, transfer.Memory.TheMem);
    auto* buffer =
        handle ? reinterpret_cast<std::uint8_t*>(locked->Data()) : static_cast<std::uint8_t*>(transfer.Memory.TheMem);
    if (buffer == nullptr) return {TWRC_FAILURE, TWCC_BADVALUE};
    // A handle's memory may be smaller than the length claimed.
    std::size_t length = transfer.Memory.Length;
    if (handle) length = std::min<std::size_t>(length, GlobalSize(transfer.Memory.TheMem));
    const std::uint32_t firstRow = rowsDone_;
    // Only whole rows are handed out: 10000 bytes hold three rows of 2550, and the rest stays
    // unused. Once the last row has gone, nothing remains, rows is 0 and the call is refused.
    const auto rows = static_cast<std::uint32_t>(std::min<std::size_t>(length / rowBytes, format_.height - firstRow));
    if (rows == 0) return {TWRC_FAILURE, TWCC_BADVALUE};
    source::Failure failure;
    for (std::uint32_t i = 0; i < rows; ++i) {
        if (!ReadRow(buffer + std::size_t{i} * rowBytes, failure)) return Failed(failure);
    }
    transfer.Compression = TWCP_NONE;
    transfer.BytesPerRow = rowBytes;
    transfer.Columns = format_.width;
    transfer.Rows = rows;
    transfer.XOffset = 0;
    transfer.YOffset = firstRow;
    transfer.BytesWritten = rows * rowBytes;
    return {rowsDone_ == format_.height ? TWRC_XFERDONE : TWRC_SUCCESS, TWCC_SUCCESS};
}

Reply PageJob::File(const std::string& path, TW_UINT16 fileFormat) {
    if (!page_ || rowsDone_ != 0) return {TWRC_FAILURE, TWCC_SEQERROR};
    const bool bitmap = fileFormat == TWFF_BMP;
    if (bitmap && !HasBitmapForm(format_.kind)) return {TWRC_FAILURE, TWCC_BADVALUE};
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // The page stays ready for another try under another name.
    if (file == nullptr) return {TWRC_FAILURE, TWCC_FILEWRITEERROR};
    source::Failure failure;
    bool read = true;
    bool written = true;
    if (bitmap) {
        const DibLayout layout = DibLayoutOf(format_);
        // Bottom-up storage puts the last row scanned first, so the whole page is gathered in
        // memory before writing. The vector starts zeroed, which leaves the row padding at zero.
        std::vector<std::byte> dib(layout.headerBytes + layout.imageBytes);
        WriteDibHeader(format_, layout, dib.data());
        read = ReadBitmapRows(dib.data() + layout.headerBytes, layout.stride, failure);
        const auto header = BmpFileHeader(layout);
        written = read && std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
                  std::fwrite(dib.data(), 1, dib.size(), file) == dib.size();
    } else {
        UseRowFormat(false);
        const std::vector<std::uint8_t> header = TiffHeader(format_);
        written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
        std::vector<std::uint8_t> row(source::RowBytes(format_));
        // TIFF rows are written in the order they arrive, so one row's buffer is enough; the loop
        // stops at the first read or write error.
        while (read && written && rowsDone_ < format_.height) {
            read = ReadRow(row.data(), failure);
            written = read && std::fwrite(row.data(), 1, row.size(), file) == row.size();
        }
    }
    // fclose stands first so that the file is closed even after a failed write, and because
    // buffered data may fail to reach the disk only then.
    written = std::fclose(file) == 0 && written;
    if (read && written) return {TWRC_XFERDONE, TWCC_SUCCESS};
    // What was written of a failed page is no image: the file this transfer made goes.
    std::remove(path.c_str());
    // A read failure reports the scanner's condition. When only the writing failed, the page is
    // aborted here and the file error is reported instead.
    if (!read) return Failed(failure);
    page_->Abort();
    return {TWRC_FAILURE, TWCC_FILEWRITEERROR};
}

}  // namespace tarnwick::twain
