// The scanner on USB: its bulk OUT endpoint takes the command bytes, its bulk IN endpoint gives
// replies and image data, as the one byte stream the driver speaks.
#pragma once

#include <libusb.h>

#include <cstdint>
#include <string>
#include <vector>

#include "usb_config.h"

namespace tessport_usb {

class UsbPort {
public:
    UsbPort() = default;
    ~UsbPort() { Exit(); }
    UsbPort(const UsbPort&) = delete;
    UsbPort& operator=(const UsbPort&) = delete;

    // Reads the configuration anew and starts libusb if it is not running.
    void Init();
    void Exit();
    bool Started() const { return context_ != nullptr; }
    // true = success, as the DD functions' 0.
    bool IsReady();
    bool Open();
    void Close();
    bool Read(void* buffer, std::uint32_t count);
    bool Write(const void* buffer, std::uint32_t count);
    // The configured scanners that are present, each as a TESSPORT_USB value
    // ("vvvv:pppp@BUS:ADDRESS"), in the order FindDevice prefers them.
    std::vector<std::string> PresentSelectors();
    // The last attempt to open the configured scanner was refused for lack of permission.
    bool AccessDenied() const { return accessDenied_; }

private:
    // The configured devices that are present (new references): by configured model, then by
    // bus and address.
    std::vector<libusb_device*> PresentDevices();
    // The first of them (a new reference), or null.
    libusb_device* FindDevice();
    // libusb_open with the messages a user needs when it fails.
    libusb_device_handle* OpenDevice(libusb_device* device);
    bool ClaimScannerInterface(libusb_device* device);
    // Fills packets_ with at least one transfer from the IN endpoint; false when it failed.
    bool ReadPackets(std::uint32_t wanted, std::uint32_t timeoutMs);
    // A failed transfer: a stall is cleared; the call fails either way.
    void TransferFailed(int result, unsigned char endpoint);
    std::uint32_t TimeoutMs() const { return config_.timeoutSeconds * 1000; }

    libusb_context* context_ = nullptr;
    UsbConfig config_;
    libusb_device_handle* handle_ = nullptr;
    int interface_ = -1;
    unsigned char inEndpoint_ = 0;
    unsigned char outEndpoint_ = 0;
    std::uint32_t packetSize_ = 0;
    // Whole packets read from the IN endpoint; bytes from `unread_` on wait for the next Read.
    std::vector<std::uint8_t> packets_;
    std::size_t unread_ = 0;
    std::size_t filled_ = 0;
    bool accessDenied_ = false;
};

}  // namespace tessport_usb
