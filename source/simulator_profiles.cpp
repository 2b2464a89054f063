/*
 * Holds the fixed table of simulated scanners and checks a device name against it, looking only at
 * the part before the first comma.
 */
#include "simulator_profiles.h"

#include <array>

namespace tarnwick::source {

namespace {

// The FS engine does not double a resolution, so the FS models offer their base resolution only.
constexpr std::array<SimulatorProfile, 18> kProfiles{{
    {"esc-b3", "ESC command set, level B3, 300 dpi"},
    {"esc-b4", "ESC command set, level B4, 600 dpi"},
    {"esc-b5", "ESC command set, level B5, 600 dpi"},
    {"esc-b6", "ESC command set, level B6, 1200 dpi"},
    {"esc-b7", "ESC command set, level B7, 1200 dpi"},
    {"esc-b8", "ESC command set, level B8, 1200 dpi (the default scanner)"},
    {"esc-a5", "ESC command set, level A5, 600 dpi"},
    {"fs-b3", "FS command set, level B3, 600 dpi"},
    {"fs-b4", "FS command set, level B4, 600 dpi"},
    {"fs-b5", "FS command set, level B5, 600 dpi"},
    {"fs-b6", "FS command set, level B6, 600 dpi"},
    {"fs-b7", "FS command set, level B7, 1200 dpi"},
    {"fs-b8", "FS command set, level B8, 1200 dpi"},
    {"tq-4200", "ESC, level B6, 300 dpi (accepts 600)"},
    {"tq-420xr", "ESC, level B6, 300 dpi (accepts 600)"},
    {"tq-31200", "ESC, level B7, 600 dpi (accepts 1200)"},
    {"tq-5800x", "FS, level B8, 400 dpi"},
    {"tq-71200", "FS, level B8, 600 dpi"},
}};

}  // namespace

// The span views a constant with static storage, so callers may keep it for the whole run.
std::span<const SimulatorProfile> SimulatorProfiles() { return kProfiles; }

bool NamesSimulatorProfile(std::string_view device) {
    // Without a comma, find gives npos and substr takes the whole string. "esc-b8,area=2x1.5" is
    // compared as "esc-b8"; the options after the comma are not checked here.
    const std::string_view name = device.substr(0, device.find(','));
    for (const SimulatorProfile& profile : kProfiles) {
        // The match is exact and case-sensitive, so neither "esc" nor "ESC-B8" is accepted.
        if (profile.name == name) return true;
    }
    return false;
}

}  // namespace tarnwick::source
