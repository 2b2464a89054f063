// The scanner's bulk pipes on libusb: one synchronous transfer at a time.
#pragma once

#include <libusb.h>

#include <vector>

#include "bulk_pipe.h"

namespace tessport_usb {

// What a libusb error or transfer status means to the shared code.
TransferOutcome OutcomeOf(int libusbError);

class LibusbInPipe final : public BulkInPipe {
public:
    LibusbInPipe(libusb_device_handle* handle, unsigned char endpoint, std::uint32_t packetSize);
    std::uint32_t PacketSize() const override { return packetSize_; }
    Received Receive(std::uint32_t wanted, std::uint32_t timeoutMs) override;
    void ClearStall() override { libusb_clear_halt(handle_, endpoint_); }

private:
    libusb_device_handle* handle_;
    unsigned char endpoint_;
    std::uint32_t packetSize_;
    std::vector<std::uint8_t> buffer_;
};

class LibusbOutPipe final : public BulkOutPipe {
public:
    LibusbOutPipe(libusb_device_handle* handle, unsigned char endpoint) : handle_(handle), endpoint_(endpoint) {}
    Sent Send(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t timeoutMs) override;
    void ClearStall() override { libusb_clear_halt(handle_, endpoint_); }

private:
    libusb_device_handle* handle_;
    unsigned char endpoint_;
};

}  // namespace tessport_usb
