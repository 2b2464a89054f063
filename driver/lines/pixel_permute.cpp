// The choice among the built implementations, made once.
#include "pixel_maps.h"
#include "pixel_permute.h"

namespace tarnwick {

namespace {

// Asks each listed implementation in turn and returns the first that can run here, so the list's
// order decides the choice.
decltype(PermuteImplementation::permute) ChooseImplementation() {
    for (const PermuteImplementation& implementation : PermuteImplementations()) {
        if (implementation.usable()) {
            return implementation.permute;
        }
    }
    // Keeps the pointer non-null even if no entry reports itself usable.
    return PermutePortable;
}

}  // namespace

void PermutePortable(PixelPermutation which, std::uint8_t* out, const std::uint8_t* in, std::size_t pixels) {
    PermuteWith<PortableKernel>(which, out, in, pixels);
}

void PermutePixels(PixelPermutation which, std::uint8_t* out, const std::uint8_t* in, std::size_t pixels) {
    // Initialised on the first call, even with several threads entering at once; later calls reuse
    // the pointer.
    static const auto permute = ChooseImplementation();
    permute(which, out, in, pixels);
}

}  // namespace tarnwick
