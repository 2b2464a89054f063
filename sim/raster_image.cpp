/*
 * Makes the source that a scan takes its pixels from: the test chart when the profile names no
 * image, otherwise a PNG or PNM file placed at its own dpi. A raster source turns a position in
 * inches into a pixel by multiplying by the dpi and rounding down, and gives white off the image.
 * Its row keys use the same mapping as its sampling, and the two must stay in step, or prepared
 * rows would be shared wrongly.
 */
#include "raster_image.h"

#include <cmath>
#include <fstream>

#include "profile.h"

namespace tessport_sim {

namespace {

class RasterSource final : public PageSource {
public:
    RasterSource(RasterImage image, std::uint32_t dpi) : image_(std::move(image)), dpi_(dpi) {}

    void SampleRow(double v, const double* u, std::size_t count, Rgb16* out) const override {
        double row = ImageRow(v);
        bool rowInside = RowInside(row);
        // The address is formed only for a row inside the image; any other index would lie outside
        // the vector.
        const Rgb16* pixels = rowInside ? &image_.pixels[static_cast<std::size_t>(row) * image_.width] : nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            // Floor, not a cast, so a position just left of the edge becomes -1 and not column 0.
            double column = std::floor(u[i] * dpi_);
            bool inside = rowInside && column >= 0 && column < image_.width;
            out[i] = inside ? pixels[static_cast<std::size_t>(column)] : Rgb16{0xFFFF, 0xFFFF, 0xFFFF};
        }
    }

    // Rows that fall on the same image row sample alike (nearest pixel); so do all rows off the image.
    RowKey RowKeyAt(double v) const override {
        double row = ImageRow(v);
        // The first number keeps image row 0 apart from the blank rows.
        return RowInside(row) ? RowKey{1, static_cast<std::uint64_t>(row)} : RowKey{0, 0};
    }

private:
    double ImageRow(double v) const { return std::floor(v * dpi_); }
    bool RowInside(double row) const { return row >= 0 && row < image_.height; }

    RasterImage image_;
    double dpi_;
};

bool HasPngSignature(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char signature[4] = {};
    file.read(signature, 4);
    // A missing or too short file fails the read and counts as not PNG, so ReadPnm gets to report
    // it.
    return file && signature[1] == 'P' && signature[2] == 'N' && signature[3] == 'G';
}

}  // namespace

std::unique_ptr<PageSource> MakeRasterSource(RasterImage image, std::uint32_t dpi) {
    return std::make_unique<RasterSource>(std::move(image), dpi);
}

std::unique_ptr<PageSource> MakePageSource(const DeviceProfile& profile, std::string& error) {
    if (profile.imagePath.empty()) {
        return MakeTestChart(static_cast<double>(profile.areaWidth) / profile.baseDpi,
                             static_cast<double>(profile.areaHeight) / profile.baseDpi);
    }
    RasterImage image;
    bool read = HasPngSignature(profile.imagePath) ? ReadPng(profile.imagePath, image, error)
                                                   : ReadPnm(profile.imagePath, image, error);
    if (!read) return nullptr;
    return MakeRasterSource(std::move(image), profile.imageDpi);
}

}  // namespace tessport_sim
