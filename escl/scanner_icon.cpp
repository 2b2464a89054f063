/*
 * Draws a 64 by 64 picture one row at a time and encodes it as a PNG into a memory stream, whose
 * bytes are returned as a string.
 */
#include "scanner_icon.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image_writer.h"

namespace tarnwick::escl {

namespace {

constexpr std::uint32_t kSide = 64;

// A flatbed seen from the front: a grey body, its dark glass, and the light of the scan bar.
std::vector<std::uint8_t> IconRow(std::uint32_t y) {
    // Three bytes a pixel, starting white, so whatever lies outside the body stays background.
    std::vector<std::uint8_t> row(kSide * 3, 255);
    for (std::uint32_t x = 0; x < kSide; ++x) {
        std::uint8_t* pixel = &row[x * 3];
        const bool body = y >= 20 && y < 52 && x >= 4 && x < 60;
        const bool glass = y >= 24 && y < 40 && x >= 8 && x < 56;
        const bool bar = glass && x >= 28 && x < 31;
        // The bar lies within the glass and the glass within the body, so the innermost shape
        // decides the colour and testing `body` alone is enough before copying.
        const std::uint8_t colour[3] = {bar     ? std::uint8_t{120}
                                        : glass ? std::uint8_t{40}
                                                : std::uint8_t{150},
                                        bar     ? std::uint8_t{220}
                                        : glass ? std::uint8_t{50}
                                                : std::uint8_t{150},
                                        bar     ? std::uint8_t{255}
                                        : glass ? std::uint8_t{70}
                                                : std::uint8_t{160}};
        if (body) std::copy(colour, colour + 3, pixel);
    }
    return row;
}

}  // namespace

std::string ScannerIconPng() {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&bytes, &size);
    if (stream == nullptr) return "";
    bool ok = true;
    {
        // The block destroys the writer while its stream is still open.
        std::unique_ptr<tarnscan::ImageWriter> writer = tarnscan::MakePngWriter(stream);
        ok = writer->Begin({kSide, kSide, source::PixelKind::Rgb24, 72});
        for (std::uint32_t y = 0; ok && y < kSide; ++y) ok = writer->WriteRow(IconRow(y).data());
        ok = ok && writer->Finish();
    }
    // Closing flushes the stream and brings `bytes` and `size` up to date; before that they cannot
    // be relied on.
    std::fclose(stream);
    std::string icon = ok ? std::string(bytes, size) : "";
    // The buffer of open_memstream belongs to the caller, also when the drawing failed.
    std::free(bytes);
    return icon;
}

}  // namespace tarnwick::escl
