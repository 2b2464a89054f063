// The scanner on USB through libusb: finds the configured device, claims the interface the
// shared code chose and moves the driver's byte stream over its bulk pipes.
#pragma once

#include <libusb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bulk_pipe.h"
#include "interface_choice.h"
#include "libusb_pipes.h"
#include "scanner_port.h"
#include "usb_config.h"

namespace tessport_usb {

class UsbPort final : public ScannerPort {
public:
    UsbPort() = default;
    ~UsbPort() { Exit(); }
    UsbPort(const UsbPort&) = delete;
    UsbPort& operator=(const UsbPort&) = delete;

    // Reads the configuration anew and starts libusb if it is not running.
    void Init() override;
    // Closes the port and stops libusb.
    void Exit() override;
    bool Started() const override { return context_ != nullptr; }
    bool IsReady() override;
    bool Open() override;
    void Close() override;
    bool Read(void* buffer, std::uint32_t count) override;
    bool Write(const void* buffer, std::uint32_t count) override;
    // "vvvv:pppp@BUS:ADDRESS", in the order FindDevice prefers them.
    std::vector<std::string> PresentSelectors() override;
    bool AccessDenied() const override { return accessDenied_; }

private:
    // The configured devices that are present (new references): by configured model, then by
    // bus and address.
    std::vector<libusb_device*> PresentDevices();
    // The first of them (a new reference), or null.
    libusb_device* FindDevice();
    // libusb_open with the messages a user needs when it fails.
    libusb_device_handle* OpenDevice(libusb_device* device);
    // The interface and setting DDOpen would claim, with a message when there is none.
    std::optional<ScannerInterface> ScannerInterfaceOf(libusb_device* device);
    bool ClaimScannerInterface(libusb_device* device);
    // A transfer's outcome as the DD functions' result; an unplugged device is closed at once.
    bool Finished(TransferOutcome outcome);
    std::uint32_t TimeoutMs() const { return config_.timeoutSeconds * 1000; }

    libusb_context* context_ = nullptr;
    UsbConfig config_;
    libusb_device_handle* handle_ = nullptr;
    int interface_ = -1;
    std::unique_ptr<LibusbInPipe> in_;
    std::unique_ptr<LibusbOutPipe> out_;
    PacketReader reader_;
    bool accessDenied_ = false;
};

// Where usb.conf is looked for on Linux, the user's first.
std::vector<std::string> ConfigFileCandidates();

}  // namespace tessport_usb
