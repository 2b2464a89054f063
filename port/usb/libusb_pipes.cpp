#include "libusb_pipes.h"

#include <algorithm>

namespace tessport_usb {

TransferOutcome OutcomeOf(int libusbError) {
    switch (libusbError) {
        case LIBUSB_SUCCESS: return TransferOutcome::kCompleted;
        case LIBUSB_ERROR_TIMEOUT: return TransferOutcome::kTimedOut;
        case LIBUSB_ERROR_PIPE: return TransferOutcome::kStalled;
        case LIBUSB_ERROR_OVERFLOW: return TransferOutcome::kOverflow;
        case LIBUSB_ERROR_NO_DEVICE: return TransferOutcome::kGone;
        default: return TransferOutcome::kFailed;
    }
}

LibusbInPipe::LibusbInPipe(libusb_device_handle* handle, unsigned char endpoint, std::uint32_t packetSize)
    : handle_(handle),
      endpoint_(endpoint),
      packetSize_(packetSize),
      buffer_(std::max(packetSize, kTransferBytes / packetSize * packetSize)) {}

Received LibusbInPipe::Receive(std::uint32_t wanted, std::uint32_t timeoutMs) {
    const int length = static_cast<int>(std::min<std::size_t>(wanted, buffer_.size()));
    int transferred = 0;
    const int result = libusb_bulk_transfer(handle_, endpoint_, buffer_.data(), length, &transferred, timeoutMs);
    return {std::span(buffer_).first(static_cast<std::size_t>(transferred)), OutcomeOf(result)};
}

Sent LibusbOutPipe::Send(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t timeoutMs) {
    // libusb takes a mutable pointer for both directions; an OUT transfer only reads it.
    int transferred = 0;
    const int result = libusb_bulk_transfer(handle_, endpoint_, const_cast<std::uint8_t*>(bytes),
                                            static_cast<int>(count), &transferred, timeoutMs);
    return {static_cast<std::uint32_t>(transferred), OutcomeOf(result)};
}

}  // namespace tessport_usb
