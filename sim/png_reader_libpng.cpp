/*
 * Decodes a PNG file into 16-bit RGB pixels with libpng's simplified API: the header first, then
 * all samples at once, then the widening to 16 bits. A failure returns false with libpng's message
 * in error, and the image is filled only once decoding has succeeded.
 */
#include <png.h>

#include <cstring>

#include "raster_image.h"

namespace tessport_sim {

bool ReadPng(const std::string& path, RasterImage& image, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = path + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGB;  // 8-bit sRGB, no conversion to linear light
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    image.width = png.width;
    image.height = png.height;
    image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // Multiplying by 257 spreads 8 bits over the full range: 255 becomes 65535.
        image.pixels[i] = {static_cast<std::uint16_t>(rgb[3 * i] * 257), static_cast<std::uint16_t>(rgb[3 * i + 1] * 257),
                           static_cast<std::uint16_t>(rgb[3 * i + 2] * 257)};
    }
    return true;
}

}  // namespace tessport_sim
