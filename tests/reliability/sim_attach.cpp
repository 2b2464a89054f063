// Attaching the driver to the simulator's own port library, which the test executable links.
#include <cstdlib>

#include "sim_caller.h"
#include "sim_control.h"

namespace tarnwick::reliability {

bool SimCaller::Attach(const std::string& profile) {
    setenv("TESSPORT_SIM", profile.c_str(), 1);
    // The identity probe at load opens the port: proof that the driver found the simulator.
    return driver_.Load() && TessportSimCallCount(TESSPORT_SIM_OPEN) > 0;
}

}  // namespace tarnwick::reliability
