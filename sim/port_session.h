// The device behind the port library's DD functions. DDInit creates a fresh device from the
// TESSPORT_SIM environment variable, so every load of the driver meets a newly switched-on
// scanner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device.h"
#include "port.h"

namespace tessport_sim {

// A device for a profile text; null with `error` set when the text or its image is bad.
std::unique_ptr<Device> MakeDevice(std::string_view profileText, std::string& error);

class PortSession final : public tessport::Port {
public:
    // Replaces the device by one made from TESSPORT_SIM; a bad profile is reported on stderr and
    // leaves the port not ready.
    void Init() override;
    void Exit() override {
        device_.reset();
        initialised_ = false;
    }

    bool IsReady() override;
    bool Open() override;
    void Close() override;
    bool Read(void* buffer, std::uint32_t count) override;
    bool Write(const void* buffer, std::uint32_t count) override;

    // The controls of sim_control.h.
    std::uint32_t CallCount(int call);
    void ClearFaults();
    void RecordReceived(bool on);
    const std::vector<std::uint8_t>& Received() const { return received_; }

private:
    Device* Current();

    std::unique_ptr<Device> device_;
    bool initialised_ = false;
    bool recording_ = false;
    std::vector<std::uint8_t> received_;
};

// The one session of the loaded port library.
PortSession& ThePortSession();

}  // namespace tessport_sim
