// A progress bar on standard error, driven by the driver's progress callback.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tarnwick/tarnwick.h"

namespace tarnscan {

class ProgressBar {
public:
    explicit ProgressBar(std::FILE* stream) : stream_(stream) {}

    // Starts a page's bar; while it runs, Callback() draws on it.
    void Start(const std::string& label);
    void Update(std::uint32_t percent);
    // Ends the bar's line.
    void Finish();

    // The function given to PMInitAcquire: it has no context argument, so it draws on the bar
    // that was started last.
    static std::int32_t TARNWICK_CALL Callback(std::uint32_t percent);

private:
    std::FILE* stream_;
    std::string label_;
    std::int32_t shown_ = -1;
    bool open_ = false;
};

}  // namespace tarnscan
