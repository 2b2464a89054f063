/*
 * Keeps the one simulated scanner of the process and passes port calls on to it. The device is
 * built from the profile text in TESSPORT_SIM, by Init or by the first call that needs it through
 * Current(). If the profile or its page source cannot be made there is no device, and calls then
 * report failure or a count of zero. Bytes the host reads can also be recorded for later
 * inspection.
 */
#include "port_session.h"

#include <cstdio>
#include <cstdlib>

namespace tessport_sim {

std::unique_ptr<Device> MakeDevice(std::string_view profileText, std::string& error) {
    DeviceProfile profile;
    if (!ParseProfile(profileText, profile, error)) return nullptr;
    std::unique_ptr<PageSource> source = MakePageSource(profile, error);
    if (!source) return nullptr;
    return std::make_unique<Device>(std::move(profile), std::move(source));
}

void PortSession::Init() {
    const char* text = std::getenv("TESSPORT_SIM");
    std::string error;
    device_ = MakeDevice(text != nullptr ? text : "", error);
    // Set even when no device could be made, so Current() does not parse the profile and print the
    // error again on later calls. Another Init does try again, replacing the device.
    initialised_ = true;
    if (!device_) std::fprintf(stderr, "tessport_sim: TESSPORT_SIM: %s\n", error.c_str());
}

Device* PortSession::Current() {
    if (!initialised_) Init();  // a caller that skipped DDInit still gets a scanner
    return device_.get();
}

bool PortSession::IsReady() {
    Device* device = Current();
    return device != nullptr && device->IsReady();
}

bool PortSession::Open() {
    Device* device = Current();
    return device != nullptr && device->Open();
}

void PortSession::Close() {
    if (Device* device = Current()) device->Close();
}

bool PortSession::Read(void* buffer, std::uint32_t count) {
    Device* device = Current();
    const bool read = device != nullptr && device->Read(buffer, count);
    // Only successful reads are recorded, as a failed one has no bytes to vouch for.
    if (read && recording_) {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        received_.insert(received_.end(), bytes, bytes + count);
    }
    return read;
}

bool PortSession::Write(const void* buffer, std::uint32_t count) {
    Device* device = Current();
    return device != nullptr && device->Write(buffer, count);
}

std::uint32_t PortSession::CallCount(int call) {
    const Device* device = Current();
    if (device == nullptr) return 0;
    switch (call) {
        case 0: return device->ReadCalls();
        case 1: return device->WriteCalls();
        case 2: return device->OpenCalls();
        default: return 0;
    }
}

void PortSession::ClearFaults() {
    if (Device* device = Current()) device->ClearFaults();
}

void PortSession::RecordReceived(bool on) {
    recording_ = on;
    // Switching off discards the record, so it must be fetched first; switching on twice keeps it.
    if (!on) received_.clear();
}

PortSession& ThePortSession() {
    static PortSession session;
    return session;
}

}  // namespace tessport_sim
