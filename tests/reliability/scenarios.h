// The operations the fault injection runs, each on a simulated scanner of a chosen profile:
// a setup that must succeed, then the operation whose port calls are made to fail one by one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim_caller.h"

namespace tarnwick::reliability {

// What an operation did, in terms that can be compared with a clean run.
struct Outcome {
    bool succeeded = false;            // the operation reported success
    std::vector<std::int64_t> values;  // results, record fields, delivered bytes
};

struct Scenario {
    std::string name;
    std::string profile;
    // The opening scenarios: faults reach the driver's load (the identity probe) too.
    bool faultsFromLoad = false;
    std::function<bool(SimCaller&)> setup;
    std::function<Outcome(SimCaller&)> operate;
};

// Every operation of both engines, for failing port calls.
std::vector<Scenario> FaultScenarios();
// Opening, pages, abort, status, paper size and automatic focus of both engines, for scanners
// that misbehave.
std::vector<Scenario> HostileScenarios();
// Whether the scenario's values are a delivered page (which a hostile scanner must not spoil
// while the driver reports success).
bool DeliversPage(const Scenario& scenario);

}  // namespace tarnwick::reliability
