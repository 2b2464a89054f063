// What the exported DD functions of every USB port library do alike around the system's port.
//
// A system layer provides: the exports themselves (include/tessport/tessport.h), each calling
// its port through Guarded, and DDListDevices through ListDevices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessport_usb {

inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kFailure = 1;

// No C++ exception leaves an exported function: a failure inside is the function's failure value.
template <typename F>
std::int32_t Guarded(F call) {
    try {
        return call() ? kSuccess : kFailure;
    } catch (...) {
        return kFailure;
    }
}

// DDListDevices' answer: as many whole "selector\n" lines as fit into `buffer` with a
// terminating NUL; the count of lines, or -1 for no buffer.
std::int32_t ListDevices(const std::vector<std::string>& selectors, char* buffer, std::uint32_t size);

}  // namespace tessport_usb
