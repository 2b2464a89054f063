#include "port_session.h"

#include <cstdio>
#include <cstdlib>

namespace tessport_sim {

namespace {

constexpr std::int32_t kSuccess = 0;
constexpr std::int32_t kFailure = 1;

std::int32_t Result(bool ok) { return ok ? kSuccess : kFailure; }

}  // namespace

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
    initialised_ = true;
    if (!device_) std::fprintf(stderr, "tessport_sim: TESSPORT_SIM: %s\n", error.c_str());
}

Device* PortSession::Current() {
    if (!initialised_) Init();  // a caller that skipped DDInit still gets a scanner
    return device_.get();
}

std::int32_t PortSession::IsReady() {
    Device* device = Current();
    return Result(device != nullptr && device->IsReady());
}

std::int32_t PortSession::Open() {
    Device* device = Current();
    return Result(device != nullptr && device->Open());
}

void PortSession::Close() {
    if (Device* device = Current()) device->Close();
}

std::int32_t PortSession::Read(void* buffer, std::uint32_t count) {
    Device* device = Current();
    return Result(device != nullptr && device->Read(buffer, count));
}

std::int32_t PortSession::Write(const void* buffer, std::uint32_t count) {
    Device* device = Current();
    return Result(device != nullptr && device->Write(buffer, count));
}

PortSession& ThePortSession() {
    static PortSession session;
    return session;
}

}  // namespace tessport_sim
