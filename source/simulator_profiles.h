// The simulated scanners a device name may choose (the profiles of sim/README.md).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tarnwick::source {

struct SimulatorProfile {
    std::string_view name;
    std::string_view description;
};

std::span<const SimulatorProfile> SimulatorProfiles();

// Whether `device` ("PROFILE[,OPTION...]") starts with a known profile name.
bool NamesSimulatorProfile(std::string_view device);

}  // namespace tarnwick::source
