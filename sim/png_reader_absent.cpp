// Builds without libpng read PNM files only.
#include "raster_image.h"

namespace tessport_sim {

bool ReadPng(const std::string& path, RasterImage&, std::string& error) {
    error = path + ": this build reads PNM images only (no libpng)";
    return false;
}

}  // namespace tessport_sim
