// Image file writers: each is the page sink of a page, takes it row by row in the RowFormat it
// asks for and streams it to the file, so memory does not grow with the page.
// Finish() completes the file's structure after the last row; the caller closes the file.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "command_line.h"
#include "image_format.h"
#include "page_sink.h"

namespace tarnscan {

using tarnwick::source::BilevelOnes;
using tarnwick::source::BitsPerSample;
using tarnwick::source::ChannelCount;
using tarnwick::source::ImageFormat;
using tarnwick::source::PixelKind;
using tarnwick::source::RowBytes;
using tarnwick::source::RowFormat;
using tarnwick::source::SampleOrder;
using ImageWriter = tarnwick::source::PageSink;

// "writing the PNG file failed: No space left on device": the system's reason when the stream
// met an error (`systemError`: errno as the failing write left it).
inline std::string WriteFailure(const char* format, std::FILE* file, int systemError) {
    std::string text = std::string("writing the ") + format + " file failed";
    if (std::ferror(file) != 0 && systemError != 0) text += std::string(": ") + std::strerror(systemError);
    return text;
}

// A writer of one document that takes one page after another (PDF).
class DocumentWriter : public ImageWriter {
public:
    // Cuts off a page begun and not finished, so that the file holds the pages finished before
    // it; the writer takes no page after that. False (with Error()) where the file cannot be cut.
    virtual bool DropUnfinishedPage() = 0;
};

// Whether this build can write `format` (win32 builds have PNM only).
bool WriterAvailable(ImageFileFormat format);
// A writer into `file`, which stays the caller's; null when the format is not available. A PDF
// writer takes one page after another into the same document (`pdfPages`: how they are stored).
std::unique_ptr<ImageWriter> CreateImageWriter(ImageFileFormat format, std::FILE* file,
                                               PdfPages pdfPages = PdfPages::Lossless);
// A writer of one document of many pages for `format`; null where the format or the build has none.
std::unique_ptr<DocumentWriter> CreateDocumentWriter(ImageFileFormat format, std::FILE* file, PdfPages pdfPages);

std::unique_ptr<ImageWriter> MakePnmWriter(std::FILE* file);
std::unique_ptr<ImageWriter> MakePngWriter(std::FILE* file);
std::unique_ptr<ImageWriter> MakeTiffWriter(std::FILE* file);
std::unique_ptr<ImageWriter> MakeJpegWriter(std::FILE* file);
std::unique_ptr<DocumentWriter> MakePdfWriter(std::FILE* file, PdfPages pages);

}  // namespace tarnscan
