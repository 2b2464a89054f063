// Builds without libpng, libtiff, libjpeg or zlib (win32): PNM only.
#include "image_writer.h"

namespace tarnscan {

bool WriterAvailable(ImageFileFormat format) { return format == ImageFileFormat::Pnm; }

std::unique_ptr<ImageWriter> CreateImageWriter(ImageFileFormat format, std::FILE* file, PdfPages) {
    return WriterAvailable(format) ? MakePnmWriter(file) : nullptr;
}

std::unique_ptr<DocumentWriter> CreateDocumentWriter(ImageFileFormat, std::FILE*, PdfPages) { return nullptr; }

}  // namespace tarnscan
