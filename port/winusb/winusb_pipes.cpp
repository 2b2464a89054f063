/*
 * Carries out single blocking transfers on one bulk pipe. Each transfer first brings the pipe's
 * timeout policy to the wanted value, then reads or writes, and translates a failure through
 * OutcomeOf. The Windows error itself stays in lastError_ for the port's messages.
 */
#include "winusb_pipes.h"

#include <algorithm>

namespace tessport_winusb {

using tessport_usb::TransferOutcome;

TransferOutcome OutcomeOf(DWORD error) {
    switch (error) {
        case ERROR_SEM_TIMEOUT:
            return TransferOutcome::kTimedOut;
        case ERROR_GEN_FAILURE:  // what a halted endpoint returns
            return TransferOutcome::kStalled;
        // Windows' words for a device that is gone, whichever call noticed it.
        case ERROR_BAD_COMMAND:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_FILE_NOT_FOUND:
            return TransferOutcome::kGone;
        default:
            return TransferOutcome::kFailed;
    }
}

bool PipeTimeout::Set(std::uint32_t milliseconds) {
    // current_ changes only after WinUSB accepts a value, so a refused timeout is tried again at
    // the next transfer.
    if (milliseconds == current_) return true;
    ULONG value = milliseconds;
    if (!api_.SetPipePolicy(handle_, pipe_, PIPE_TRANSFER_TIMEOUT, sizeof value, &value)) return false;
    current_ = milliseconds;
    return true;
}

// The buffer is a whole number of packets, and at least one: a limit of 1000 bytes with 512-byte
// packets would give 512. packetSize must not be 0, as it is a divisor.
WinUsbInPipe::WinUsbInPipe(const WinUsbApi& api, WINUSB_INTERFACE_HANDLE handle, UCHAR pipe, std::uint32_t packetSize)
    : api_(api),
      handle_(handle),
      pipe_(pipe),
      packetSize_(packetSize),
      timeout_(api, handle, pipe),
      buffer_(std::max(packetSize, tessport_usb::kTransferBytes / packetSize * packetSize)) {}

tessport_usb::Received WinUsbInPipe::Receive(std::uint32_t wanted, std::uint32_t timeoutMs) {
    // A request larger than the buffer is shortened, so the caller may get fewer bytes than
    // wanted.
    const auto length = static_cast<ULONG>(std::min<std::size_t>(wanted, buffer_.size()));
    ULONG transferred = 0;
    if (!timeout_.Set(timeoutMs) || !api_.ReadPipe(handle_, pipe_, buffer_.data(), length, &transferred, nullptr)) {
        lastError_ = GetLastError();
        return {{}, OutcomeOf(lastError_)};
    }
    // The span points into buffer_, so its bytes last only until the next Receive or the pipe's
    // destruction.
    return {std::span<const std::uint8_t>(buffer_.data(), std::min<std::size_t>(transferred, length)),
            TransferOutcome::kCompleted};
}

tessport_usb::Sent WinUsbOutPipe::Send(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t timeoutMs) {
    ULONG transferred = 0;
    // WinUSB takes a mutable pointer for both directions; an OUT transfer only reads it.
    if (!timeout_.Set(timeoutMs) ||
        !api_.WritePipe(handle_, pipe_, const_cast<UCHAR*>(bytes), count, &transferred, nullptr)) {
        lastError_ = GetLastError();
        return {0, OutcomeOf(lastError_)};
    }
    return {transferred, TransferOutcome::kCompleted};
}

}  // namespace tessport_winusb
