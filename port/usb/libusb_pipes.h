// The scanner's bulk pipes on libusb. The IN pipe keeps several transfers queued, those a read
// needs and behind them transfers that read ahead, and keeps them queued between reads and
// across writes, so that the scanner always has somewhere to send to; the OUT pipe sends one
// synchronous transfer at a time.
#pragma once

#include <libusb.h>

#include <chrono>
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
    // The bytes of the oldest queued transfer once it has ended. Transfers for the rest of
    // `wanted` are queued behind it first, each of whole packets and together never more than
    // `wanted`, so that a reply ending on a packet boundary still ends the last of them; every
    // slot left over then reads ahead with a whole transfer. A head that asks for more than
    // `wanted` (one that reads ahead) is cancelled after a short wait and its bytes handed out,
    // as a reply that ends on a packet boundary would not end it.
    Received Receive(std::uint32_t wanted, std::uint32_t timeoutMs) override;
    void ClearStall() override { libusb_clear_halt(handle_, endpoint_); }
    // Stops every queued transfer, waits until libusb gave each back and drops what they hold:
    // output no read asked for (left by a failed read or the drain on open).
    void CancelQueued();

private:
    struct Slot {
        libusb_transfer* transfer = nullptr;
        std::vector<std::uint8_t> buffer;
        int done = 0;  // set by libusb's callback; an int, as libusb's event loop watches it
    };

    using Clock = std::chrono::steady_clock;

    // Queues transfers until the queue covers `wanted` bytes, then whole transfers that read
    // ahead until every slot is in use; the outcome of the first submission that failed.
    TransferOutcome TopUp(std::uint32_t wanted);
    // Submits the last free slot for `length` bytes.
    TransferOutcome SubmitNext(std::uint32_t length);
    // Runs libusb's events until the slot's transfer ended; false when `deadline` passed first.
    bool WaitFor(Slot& slot, Clock::time_point deadline);
    // Waits for a head that reads ahead (asks for more than `wanted`) until it ends or, after a
    // short wait, cancels it so that its bytes can be handed out; an empty one goes to the back
    // of the queue and the next wait is longer. False when the queue emptied (a submission failed).
    bool SettleReadAhead(std::uint32_t wanted, Clock::time_point deadline);
    void Cancel(Slot& slot);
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
