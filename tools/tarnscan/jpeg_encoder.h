// A page encoded as JPEG through libjpeg, row by row, into whatever takes its bytes: a file
// (the JPEG writer) or a PDF page's image stream.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "image_format.h"

namespace tarnscan {

class JpegEncoder {
public:
    // Takes the encoded bytes; false when they could not be stored.
    using ByteSink = std::function<bool(const std::uint8_t* bytes, std::size_t count)>;

    explicit JpegEncoder(ByteSink sink);
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    // JPEG has 8-bit grey or RGB samples: bi-level rows become grey (1 = white, as the driver
    // delivers them) and 16-bit samples keep their high byte.
    bool Begin(const tarnwick::source::ImageFormat& format);
    bool WriteRow(const std::uint8_t* row);
    bool Finish();
    // Why the last call failed: libjpeg's message, or empty when the sink refused the bytes.
    const std::string& Error() const { return error_; }

private:
    bool Failed();

    struct State;
    std::unique_ptr<State> state_;
    std::string error_;
};

}  // namespace tarnscan
