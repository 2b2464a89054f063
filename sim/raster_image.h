// An image file placed at the top-left corner of the platen at a stated resolution.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart.h"

namespace tessport_sim {

struct RasterImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<Rgb16> pixels;  // row by row
};

// P5 and P6 files with 8- or 16-bit samples. False with `error` set otherwise.
bool ReadPnm(const std::string& path, RasterImage& image, std::string& error);
// PNG files, where the build has libpng; elsewhere always false.
bool ReadPng(const std::string& path, RasterImage& image, std::string& error);

std::unique_ptr<PageSource> MakeRasterSource(RasterImage image, std::uint32_t dpi);

}  // namespace tessport_sim
