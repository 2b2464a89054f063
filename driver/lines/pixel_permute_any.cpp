// Processors without a vector implementation: plain C++ only.
#include "pixel_maps.h"
#include "pixel_permute.h"

namespace tarnwick {

namespace {

constexpr PermuteImplementation kImplementations[] = {
    {"portable", PortableUsable, PermutePortable},
};

}  // namespace

std::span<const PermuteImplementation> PermuteImplementations() {
    return kImplementations;
}

}  // namespace tarnwick
