// For exported C functions that run C++ which may throw (allocation above all): no exception
// may unwind into a caller that knows nothing of them, such as a driver built without
// exceptions. The function returns its failure value instead.
#pragma once

#include <utility>

namespace c_boundary {

// The body's result, or `failure` when it threw.
template <typename Result, typename Body>
Result CatchAll(Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return failure;
    }
}

// For a function without a result: a throw ends the body and nothing else.
template <typename Body>
void CatchAll(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace c_boundary
