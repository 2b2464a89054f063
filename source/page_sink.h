// Where the rows of a page go, in the RowFormat the sink asks for: an image file writer, or a
// reader on the other side of a frontend's buffer.
#pragma once

#include <cstdint>
#include <string>

#include "image_format.h"
#include "row_format.h"

namespace tarnwick::source {

class PageSink {
public:
    virtual ~PageSink() = default;
    // The sample order and polarity WriteRow takes rows in (as the driver delivers them unless
    // the sink says otherwise).
    virtual RowFormat WantedRowFormat() const { return {}; }
    virtual bool Begin(const ImageFormat& format) = 0;
    virtual bool WriteRow(const std::uint8_t* row) = 0;
    // Completes the page after the last row.
    virtual bool Finish() = 0;
    const std::string& Error() const { return error_; }

protected:
    std::string error_;
};

}  // namespace tarnwick::source
