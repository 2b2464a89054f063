// Pages as SANE hands them out: the parameters of a frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image_format.h"
#include "sane_api.h"

namespace tarnwick::sane {

// One frame: grey or RGB, the whole page, rows without the driver's padding.
SANE_Parameters ParametersFor(const source::ImageFormat& format);

}  // namespace tarnwick::sane
