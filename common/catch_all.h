// For exported C functions that run C++ which may throw (allocation above all): no exception
// may unwind into a caller that knows nothing of them, such as a driver built without
// exceptions. The function returns its failure value instead.
#pragma once

#include <new>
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

// For an interface that tells a failed allocation from other failures: `outOfMemory` when the
// body ran out of memory, `failure` when it threw anything else.
template <typename Result, typename Body>
Result CatchAll(Result outOfMemory, Result failure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        return outOfMemory;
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
