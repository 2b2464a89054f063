// Image file writers: each takes the page row by row as the driver delivers it (see PixelKind)
// and streams it to the file, so memory does not grow with the page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "command_line.h"
#include "image_format.h"

namespace tarnscan {

class ImageWriter {
public:
    virtual ~ImageWriter() = default;
    virtual bool Begin(const ImageFormat& format) = 0;
    virtual bool WriteRow(const std::uint8_t* row) = 0;
    // Completes the file's structure after the last row; the caller closes the file.
    virtual bool Finish() = 0;
    const std::string& Error() const { return error_; }

protected:
    std::string error_;
};

// Whether this build can write `format` (win32 builds have PNM only).
bool WriterAvailable(ImageFileFormat format);
// A writer into `file`, which stays the caller's; null when the format is not available.
std::unique_ptr<ImageWriter> CreateImageWriter(ImageFileFormat format, std::FILE* file);

std::unique_ptr<ImageWriter> MakePnmWriter(std::FILE* file);
std::unique_ptr<ImageWriter> MakePngWriter(std::FILE* file);
std::unique_ptr<ImageWriter> MakeTiffWriter(std::FILE* file);

}  // namespace tarnscan
