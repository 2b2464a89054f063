// A page pulled row by row, for a caller that hands rows on as it is asked for them (a SANE
// backend's read) instead of pushing the page into a sink. Rows come out as the driver delivers
// them (see PixelKind); the driver is asked for more only when the rows fetched are used up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver_library.h"
#include "image_format.h"
#include "tarnwick/record.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick::source {

class PageReader {
public:
    PageReader(const DriverApi& api, PixelKind kind, std::uint32_t dpi) : api_(api), kind_(kind), dpi_(dpi) {}

    // PMInitAcquire with the record's prepared settings. `progress` may be null.
    bool Begin(PMProgressCallback progress, std::string& error);
    // The page as the driver announced it (valid after Begin).
    const ImageFormat& Format() const { return format_; }

    enum class Result { Row, End, Failed };
    // The next row, valid until the next call; End once every row was handed out.
    Result NextRow(const std::uint8_t*& row, std::string& error);

    // Cancels a page whose scan has started and has rows left (PMAbortScan), so that the
    // scanner is ready for the next page; does nothing otherwise.
    void Abort();

private:
    Result Fetch(std::string& error);

    const DriverApi& api_;
    PixelKind kind_;
    std::uint32_t dpi_;
    AcquireInfo info_{};
    ImageFormat format_;
    std::size_t bytesPerLine_ = 0;
    std::size_t linesPerCall_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::uint32_t rowsFetched_ = 0;    // rows of the page the driver has delivered
    std::uint32_t rowsInBuffer_ = 0;   // of those, the rows of the last transfer
    std::uint32_t nextInBuffer_ = 0;   // the next of them to hand out
    bool started_ = false;             // a transfer was asked for: the scanner is scanning
    bool driverDone_ = false;          // the driver reported the page complete
    bool failed_ = false;
};

}  // namespace tarnwick::source
