// Builds with libpng, libtiff, libjpeg and zlib: every format.
#include "image_writer.h"

namespace tarnscan {

bool WriterAvailable(ImageFileFormat) { return true; }

// pdfPages matters to the PDF writer only; the other formats ignore it.
std::unique_ptr<ImageWriter> CreateImageWriter(ImageFileFormat format, std::FILE* file, PdfPages pdfPages) {
    switch (format) {
        case ImageFileFormat::Png: return MakePngWriter(file);
        case ImageFileFormat::Tiff: return MakeTiffWriter(file);
        case ImageFileFormat::Jpeg: return MakeJpegWriter(file);
        case ImageFileFormat::Pdf: return MakePdfWriter(file, pdfPages);
        // Leaves the switch for the PNM writer below, which also serves a value outside the
        // enumeration.
        case ImageFileFormat::Pnm: break;
    }
    return MakePnmWriter(file);
}

// Gives null for every format but PDF, so the result needs a test before use.
std::unique_ptr<DocumentWriter> CreateDocumentWriter(ImageFileFormat format, std::FILE* file, PdfPages pdfPages) {
    return format == ImageFileFormat::Pdf ? MakePdfWriter(file, pdfPages) : nullptr;
}

}  // namespace tarnscan
