// Names of jobs and scanners in the form clients expect (8-4-4-4-12 hexadecimal digits).
#pragma once

#include <string>

namespace tarnwick::escl {

// A random one for each job, so that no client can guess another's job.
std::string NewJobId();
// One that stays the same for a scanner across restarts, from what names it.
std::string StableUuid(const std::string& seed);

}  // namespace tarnwick::escl
