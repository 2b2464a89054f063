// The pages of one enabled session: each page prepared and started before the application hears
// it is ready (so its geometry is known and final), then handed out as a native bitmap, in memory
// strips or as a file, and ended (finished, cancelled through the driver, its sheet ejected).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager_memory.h"
#include "negotiation.h"
#include "scanner_session.h"
#include "twain_defs.h"

namespace tarnwick::twain {

// A TWAIN return code and, for a failure, its condition code.
struct Reply {
    TW_UINT16 code = TWRC_SUCCESS;
    TW_UINT16 condition = TWCC_SUCCESS;
};

// The condition code an application is told for a failure's verdict.
TW_UINT16 ConditionFor(source::FailureKind kind);

// Bytes of a row of the page the settings ask for, before it is scanned.
std::uint32_t ExpectedRowBytes(const Negotiation& settings);

class PageJob {
public:
    PageJob(source::ScannerSession& session, const Negotiation& settings);
    ~PageJob();
    PageJob(const PageJob&) = delete;
    PageJob& operator=(const PageJob&) = delete;

    // Prepares the settings, feeds a sheet where the feeder is in use, and starts the page.
    bool StartPage(source::Failure& failure);
    bool HasPage() const { return page_.has_value(); }
    const source::ImageFormat& Format() const { return format_; }
    std::uint32_t PagesEnded() const { return pagesEnded_; }

    // The whole page as a packed DIB in memory the application frees.
    Reply Native(const ManagerMemory& memory, TW_HANDLE& image);
    // The next strip of whole rows into the buffer the transfer names; XFERDONE with the last.
    Reply MemoryStrip(const ManagerMemory& memory, TW_IMAGEMEMXFER& transfer);
    // The whole page into `path`, a BMP or a TIFF file.
    Reply File(const std::string& path, TW_UINT16 fileFormat);

    // Ends the page: cancelled through the driver when rows are left, its sheet ejected.
    void EndPage();
    // Whether another page is to come after the pages ended so far: the transfer count, the
    // flatbed's one page, the feeder until it is empty (StartPage tells).
    bool WantsAnotherPage() const;
    // What PENDINGXFERS counts with the current page: those left, 0xFFFF while unknown.
    TW_UINT16 PendingCount() const;
    void StopAfterThisPage() { stopRequested_ = true; }

    // Bytes of a row as memory strips carry them (the page's unpadded row).
    std::uint32_t RowBytes() const { return static_cast<std::uint32_t>(source::RowBytes(format_)); }

private:
    // The next row into `out` (RowBytes bytes); false with `failure` set when the page failed.
    bool ReadRow(std::uint8_t* out, source::Failure& failure);
    // Every row into a DIB's pixels (bottom-up, padded rows).
    bool ReadBitmapRows(std::byte* pixels, std::size_t stride, source::Failure& failure);
    Reply Failed(const source::Failure& failure);
    // Cancels the page where rows are left and ejects its sheet.
    void DropPage();
    void UseRowFormat(bool bitmap);

    source::ScannerSession& session_;
    Negotiation settings_;
    std::optional<source::PageReader> page_;
    source::ImageFormat format_;
    std::uint32_t rowsDone_ = 0;
    std::uint32_t pagesEnded_ = 0;
    bool pageFromFeeder_ = false;
    bool stopRequested_ = false;
    std::vector<std::uint8_t> stripRows_;  // a source-owned strip buffer
};

}  // namespace tarnwick::twain
