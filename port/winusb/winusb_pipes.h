// The scanner's bulk pipes on WinUSB: one synchronous transfer at a time, its timeout set as
// the pipe's policy.
#pragma once

#include <vector>

#include "bulk_pipe.h"
#include "winusb_api.h"

namespace tessport_winusb {

// What a Windows error from a WinUSB call means to the shared code.
tessport_usb::TransferOutcome OutcomeOf(DWORD error);

// PIPE_TRANSFER_TIMEOUT of one pipe, set only when it changes.
class PipeTimeout {
public:
    PipeTimeout(const WinUsbApi& api, WINUSB_INTERFACE_HANDLE handle, UCHAR pipe) : api_(api), handle_(handle), pipe_(pipe) {}
    bool Set(std::uint32_t milliseconds);

private:
    const WinUsbApi& api_;
    WINUSB_INTERFACE_HANDLE handle_;
    UCHAR pipe_;
    std::uint32_t current_ = 0;  // WinUSB's default: none
};

class WinUsbInPipe final : public tessport_usb::BulkInPipe {
public:
    WinUsbInPipe(const WinUsbApi& api, WINUSB_INTERFACE_HANDLE handle, UCHAR pipe, std::uint32_t packetSize);
    std::uint32_t PacketSize() const override { return packetSize_; }
    tessport_usb::Received Receive(std::uint32_t wanted, std::uint32_t timeoutMs) override;
    void ClearStall() override { api_.ResetPipe(handle_, pipe_); }
    // The Windows error of the last failed transfer.
    DWORD LastError() const { return lastError_; }

private:
    const WinUsbApi& api_;
    WINUSB_INTERFACE_HANDLE handle_;
    UCHAR pipe_;
    std::uint32_t packetSize_;
    PipeTimeout timeout_;
    std::vector<std::uint8_t> buffer_;
    DWORD lastError_ = 0;
};

class WinUsbOutPipe final : public tessport_usb::BulkOutPipe {
public:
    WinUsbOutPipe(const WinUsbApi& api, WINUSB_INTERFACE_HANDLE handle, UCHAR pipe)
        : api_(api), handle_(handle), pipe_(pipe), timeout_(api, handle, pipe) {}
    tessport_usb::Sent Send(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t timeoutMs) override;
    void ClearStall() override { api_.ResetPipe(handle_, pipe_); }
    DWORD LastError() const { return lastError_; }

private:
    const WinUsbApi& api_;
    WINUSB_INTERFACE_HANDLE handle_;
    UCHAR pipe_;
    PipeTimeout timeout_;
    DWORD lastError_ = 0;
};

}  // namespace tessport_winusb
