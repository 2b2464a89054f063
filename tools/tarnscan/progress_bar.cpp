/*
 * Draws a one-line text bar that is redrawn in place by a carriage return. Start registers the bar
 * in g_active, through which the static Callback reaches Update; Finish ends the line and
 * unregisters it.
 */
#include "progress_bar.h"

#include <algorithm>

namespace tarnscan {

namespace {

ProgressBar* g_active = nullptr;
constexpr int kBarWidth = 40;

}  // namespace

void ProgressBar::Start(const std::string& label) {
    label_ = label;
    // No clamped percentage equals -1, so the Update(0) below always draws.
    shown_ = -1;
    open_ = true;
    g_active = this;
    Update(0);
}

void ProgressBar::Update(std::uint32_t percent) {
    if (!open_) return;
    const auto clamped = static_cast<std::int32_t>(std::min<std::uint32_t>(percent, 100));
    if (clamped == shown_) return;
    shown_ = clamped;
    // Rounds down: 37 percent gives 1480 / 100 = 14 marks and 26 spaces.
    const int filled = clamped * kBarWidth / 100;
    std::fprintf(stream_, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled, "########################################",
                 kBarWidth - filled, "", clamped);
    std::fflush(stream_);
}

void ProgressBar::Finish() {
    if (!open_) return;
    std::fputc('\n', stream_);
    std::fflush(stream_);
    open_ = false;
    // A bar started later stays registered.
    if (g_active == this) g_active = nullptr;
}

std::int32_t TARNWICK_CALL ProgressBar::Callback(std::uint32_t percent) {
    if (g_active != nullptr) g_active->Update(percent);
    // The ESC engine hands this back as its completion result: report "complete".
    return 1;
}

}  // namespace tarnscan
