// The scanner on USB through WinUSB: its bulk OUT pipe takes the command bytes, its bulk IN
// pipe gives replies and image data, as the one byte stream the driver speaks. Every system
// call goes through a WinUsbApi table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "usb_config.h"
#include "winusb_api.h"
#include "interface_choice.h"
#include "winusb_devices.h"

namespace tessport_winusb {

class WinUsbPort {
public:
    explicit WinUsbPort(const WinUsbApi& api) : api_(&api) {}
    ~WinUsbPort() { Close(); }
    WinUsbPort(const WinUsbPort&) = delete;
    WinUsbPort& operator=(const WinUsbPort&) = delete;

    // Closes the port and calls the system through `api` from now on.
    void UseApi(const WinUsbApi& api);
    // Reads the configuration anew.
    void Init();
    bool Started() const { return started_; }
    // true = success, as the DD functions' 0.
    bool IsReady();
    bool Open();
    void Close();
    bool Read(void* buffer, std::uint32_t count);
    bool Write(const void* buffer, std::uint32_t count);
    // The configured scanners that are present, each as a TESSPORT_USB value
    // ("vvvv:pppp@HUB:PORT"), in the order FindDevice prefers them.
    std::vector<std::string> PresentSelectors();
    // The last attempt to open the configured scanner was refused (ERROR_ACCESS_DENIED).
    bool AccessDenied() const { return accessDenied_; }

private:
    struct Claimed;

    std::vector<PresentDevice> PresentDevices();
    std::optional<PresentDevice> FindDevice();
    // CreateFile, WinUsb_Initialize and the choice of interface; false with the messages a
    // user needs. `claimed` then holds whatever was opened, for Release.
    bool Claim(const PresentDevice& device, Claimed& claimed);
    void Release(Claimed& claimed);
    // Clears halts and drops what the IN pipe still holds from an earlier program.
    void StartPipes();
    bool SetTimeout(UCHAR pipe, std::uint32_t milliseconds);
    // Fills packets_ with one transfer from the IN pipe; false when it failed.
    bool ReadPackets(std::uint32_t wanted);
    // A failed transfer: a stall is cleared, an unplugged scanner closes the port; the call
    // fails either way.
    void TransferFailed(DWORD error, UCHAR pipe);

    struct Claimed {
        HANDLE file = INVALID_HANDLE_VALUE;
        WINUSB_INTERFACE_HANDLE first = nullptr;       // from WinUsb_Initialize
        WINUSB_INTERFACE_HANDLE associated = nullptr;  // the scanner's, when not the first
        WINUSB_INTERFACE_HANDLE scanner = nullptr;     // one of the two
        UCHAR in = 0;
        UCHAR out = 0;
        std::uint32_t packetSize = 0;
        std::string place;  // for messages
    };

    const WinUsbApi* api_;
    tessport_usb::UsbConfig config_;
    bool started_ = false;
    Claimed port_;
    bool open_ = false;
    // Whole packets read from the IN pipe; bytes from `unread_` on wait for the next Read.
    std::vector<std::uint8_t> packets_;
    std::size_t unread_ = 0;
    std::size_t filled_ = 0;
    bool accessDenied_ = false;
};

}  // namespace tessport_winusb
