// The XML documents the server answers with: the scanner's capabilities and its status with the
// jobs it knows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings_catalogue.h"

namespace tarnwick::escl {

struct ScannerIdentity {
    std::string name;  // shown to clients
    std::string uuid;
    std::string root;        // "/eSCL"
    bool highDepth = false;  // the 16-bit modes are offered
};

enum class JobState { Pending, Processing, Completed, Aborted, Canceled };
const char* JobStateName(JobState state);

struct JobInfo {
    std::string uri;
    std::string uuid;
    std::uint32_t ageSeconds = 0;
    std::uint32_t imagesCompleted = 0;
    std::uint32_t imagesToTransfer = 0;
    JobState state = JobState::Pending;
    std::string reason;
};

struct ScannerStatus {
    bool busy = false;
    const char* adfState = nullptr;  // null: the scanner has no feeder
    std::vector<JobInfo> jobs;
};

std::string CapabilitiesDocument(const ScannerIdentity& identity, const source::SettingsCatalogue& catalogue);
std::string StatusDocument(const ScannerStatus& status);

}  // namespace tarnwick::escl
