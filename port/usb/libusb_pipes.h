// The scanner's bulk pipes on libusb. The IN pipe keeps several transfers queued while a read
// asks for more than one transfer holds, so that the bus is not idle between one transfer's end
// and the next one's start; the OUT pipe sends one synchronous transfer at a time.
#pragma once

#include <libusb.h>

#include <deque>
#include <memory>
#include <vector>

#include "bulk_pipe.h"

namespace tessport_usb {

// What a libusb error means to the shared code.
TransferOutcome OutcomeOf(int libusbError);

class LibusbInPipe final : public BulkInPipe {
public:
    LibusbInPipe(libusb_context* context, libusb_device_handle* handle, unsigned char endpoint, std::uint32_t packetSize);
    ~LibusbInPipe() override;
    LibusbInPipe(const LibusbInPipe&) = delete;
    LibusbInPipe& operator=(const LibusbInPipe&) = delete;

    std::uint32_t PacketSize() const override { return packetSize_; }
    // The bytes of the oldest queued transfer once it has ended; transfers for the rest of
    // `wanted` are queued behind it first, each of whole packets and together never more than
    // `wanted`, so that a reply ending on a packet boundary still ends the last of them.
    Received Receive(std::uint32_t wanted, std::uint32_t timeoutMs) override;
    void ClearStall() override { libusb_clear_halt(handle_, endpoint_); }
    // Stops every queued transfer, waits until libusb gave each back and drops what they hold:
    // output no read asked for (left by a failed read or the drain on open). Called before each
    // command, so that no earlier output is read as its reply.
    void CancelQueued();

private:
    struct Slot {
        libusb_transfer* transfer = nullptr;
        std::vector<std::uint8_t> buffer;
        int done = 0;  // set by libusb's callback; an int, as libusb's event loop watches it
    };

    // Queues transfers until the queue covers `wanted` bytes or every slot is in use; the
    // outcome of the first submission that failed.
    TransferOutcome TopUp(std::uint32_t wanted);
    // Runs libusb's events until the slot's transfer ended; false when `timeoutMs` passed first.
    bool WaitFor(Slot& slot, std::uint32_t timeoutMs);
    void CancelAndWait();
    // Forgets queued transfers that ended without a byte.
    void PruneEmpty();
    Received HandOutHead(TransferOutcome outcome);

    libusb_context* context_;
    libusb_device_handle* handle_;
    unsigned char endpoint_;
    std::uint32_t packetSize_;
    std::uint32_t transferBytes_;  // kTransferBytes in whole packets
    std::vector<std::unique_ptr<Slot>> slots_;
    std::deque<Slot*> queue_;     // submitted, oldest first: the order the bytes come in
    std::vector<Slot*> free_;     // not submitted
    Slot* handedOut_ = nullptr;   // its bytes are the caller's until the next Receive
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
