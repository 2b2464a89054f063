// The scanner on USB through WinUSB: its bulk OUT pipe takes the command bytes, its bulk IN
// pipe gives replies and image data, as the one byte stream the driver speaks. Every system
// call goes through a WinUsbApi table; what every system's port does alike is the shared part's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bulk_pipe.h"
#include "interface_choice.h"
#include "scanner_port.h"
#include "usb_config.h"
#include "winusb_api.h"
#include "winusb_devices.h"
#include "winusb_pipes.h"

namespace tessport_winusb {

class WinUsbPort final : public tessport_usb::ScannerPort {
public:
    explicit WinUsbPort(const WinUsbApi& api) : api_(&api) {}
    ~WinUsbPort() { Close(); }
    WinUsbPort(const WinUsbPort&) = delete;
    WinUsbPort& operator=(const WinUsbPort&) = delete;

    // Closes the port and calls the system through `api` from now on.
    void UseApi(const WinUsbApi& api);
    // Reads the configuration anew.
    void Init() override;
    // Closes the port: WinUSB keeps nothing running besides it.
    void Exit() override { Close(); }
    bool Started() const override { return started_; }
    bool IsReady() override;
    bool Open() override;
    void Close() override;
    bool Read(void* buffer, std::uint32_t count) override;
    bool Write(const void* buffer, std::uint32_t count) override;
    // "vvvv:pppp@HUB:PORT", in the order FindDevice prefers them. On Windows a scanner's place
    // is its hub and port, as Device Manager's "Location" shows them.
    std::vector<std::string> PresentSelectors() override;
    // ERROR_ACCESS_DENIED, which WinUSB also gives while another program has the scanner open.
    bool AccessDenied() const override { return accessDenied_; }

private:
    // What Claim opened, for Release.
    struct Claimed {
        HANDLE file = INVALID_HANDLE_VALUE;
        WINUSB_INTERFACE_HANDLE first = nullptr;       // from WinUsb_Initialize
        WINUSB_INTERFACE_HANDLE associated = nullptr;  // the scanner's, when not the first
        WINUSB_INTERFACE_HANDLE scanner = nullptr;     // one of the two
        tessport_usb::ScannerInterface pipes;
        std::string place;  // for messages
    };

    std::vector<PresentDevice> PresentDevices();
    std::optional<PresentDevice> FindDevice();
    // CreateFile, WinUsb_Initialize, the choice of interface and its alternate setting; false
    // with the messages a user needs.
    bool Claim(const PresentDevice& device, Claimed& claimed);
    void Release(Claimed& claimed);
    // Clears halts and drops what the IN pipe still holds from an earlier program.
    void StartPipes();
    // A transfer that failed: told, and an unplugged scanner closes the port.
    bool Failed(tessport_usb::TransferOutcome outcome, DWORD error);
    std::uint32_t TimeoutMs() const { return config_.timeoutSeconds * 1000; }

    const WinUsbApi* api_;
    tessport_usb::UsbConfig config_;
    std::vector<std::string> configFiles_;
    bool started_ = false;
    Claimed port_;
    std::unique_ptr<WinUsbInPipe> in_;
    std::unique_ptr<WinUsbOutPipe> out_;
    tessport_usb::PacketReader reader_;
    bool accessDenied_ = false;
};

}  // namespace tessport_winusb
