#pragma once

namespace ostrel {

// Halvane counts as installed when its program below the Windows directory can be opened for
// reading.
bool HalvanePresent();

}  // namespace ostrel
