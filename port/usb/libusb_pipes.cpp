#include "libusb_pipes.h"

#include <algorithm>
#include <new>
#include <utility>

namespace tessport_usb {

namespace {

// Transfers queued at most: while the host takes one transfer's bytes, the others keep the bus busy.
constexpr std::size_t kQueueDepth = 4;
// libusb's events are run in slices of this length while cancelled transfers come back.
constexpr auto kCancelWait = std::chrono::milliseconds(100);
// How long a read first waits on a transfer that reads ahead before it takes the bytes out: a
// block at full speed fills a transfer in a few milliseconds, and a reply that ends on a packet
// boundary without a zero-length packet never ends it.
constexpr auto kReadAheadSettle = std::chrono::milliseconds(20);

std::uint32_t RoundUp(std::uint32_t bytes, std::uint32_t packet) { return (bytes + packet - 1) / packet * packet; }

timeval TimevalOf(std::chrono::microseconds time) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
    return {static_cast<time_t>(seconds.count()), static_cast<suseconds_t>((time - seconds).count())};
}

TransferOutcome OutcomeOfStatus(libusb_transfer_status status) {
    switch (status) {
        case LIBUSB_TRANSFER_COMPLETED:
        case LIBUSB_TRANSFER_CANCELLED: return TransferOutcome::kCompleted;  // stopped by us: its bytes count
        case LIBUSB_TRANSFER_TIMED_OUT: return TransferOutcome::kTimedOut;
        case LIBUSB_TRANSFER_STALL: return TransferOutcome::kStalled;
        case LIBUSB_TRANSFER_OVERFLOW: return TransferOutcome::kOverflow;
        case LIBUSB_TRANSFER_NO_DEVICE: return TransferOutcome::kGone;
        default: return TransferOutcome::kFailed;
    }
}

void LIBUSB_CALL TransferEnded(libusb_transfer* transfer) { *static_cast<int*>(transfer->user_data) = 1; }

}  // namespace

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

LibusbInPipe::LibusbInPipe(libusb_context* context, libusb_device_handle* handle, unsigned char endpoint,
                           std::uint32_t packetSize)
    : context_(context),
      handle_(handle),
      endpoint_(endpoint),
      packetSize_(packetSize),
      transferBytes_(std::max(packetSize, kTransferBytes / packetSize * packetSize)) {
    for (std::size_t i = 0; i < kQueueDepth; ++i) {
        auto slot = std::make_unique<Slot>();
        slot->transfer = libusb_alloc_transfer(0);
        if (slot->transfer == nullptr) throw std::bad_alloc();
        slot->buffer.resize(transferBytes_);
        free_.push_back(slot.get());
        slots_.push_back(std::move(slot));
    }
}

LibusbInPipe::~LibusbInPipe() {
    // libusb may not be left writing into a buffer that is freed.
    CancelAndWait();
    for (const auto& slot : slots_) libusb_free_transfer(slot->transfer);
}

TransferOutcome LibusbInPipe::SubmitNext(std::uint32_t length) {
    Slot& slot = *free_.back();
    slot.done = 0;
    libusb_fill_bulk_transfer(slot.transfer, handle_, endpoint_, slot.buffer.data(), static_cast<int>(length),
                              TransferEnded, &slot.done, 0);
    const int result = libusb_submit_transfer(slot.transfer);
    if (result != 0) return OutcomeOf(result);
    free_.pop_back();
    queue_.push_back(&slot);
    return TransferOutcome::kCompleted;
}

TransferOutcome LibusbInPipe::TopUp(std::uint32_t wanted) {
    // A transfer that ended counts with its bytes in whole packets: one that ended in a short
    // packet leaves the rest of the read to begin a new packet.
    std::uint32_t covered = 0;
    for (const Slot* slot : queue_) {
        covered += slot->done != 0 ? RoundUp(static_cast<std::uint32_t>(slot->transfer->actual_length), packetSize_)
                                   : static_cast<std::uint32_t>(slot->transfer->length);
    }
    // A read that fits one transfer stays one transfer, as the scanner fills it without a
    // pause; a larger one gets several, so that the next is queued when one ends.
    while (covered < wanted && !free_.empty()) {
        const std::uint32_t length = std::min(transferBytes_, RoundUp(wanted - covered, packetSize_));
        const TransferOutcome outcome = SubmitNext(length);
        if (outcome != TransferOutcome::kCompleted) return outcome;
        covered += length;
    }
    // What the scanner sends next (the rest of a block, the next block once it is answered)
    // finds a transfer waiting for it.
    while (!free_.empty()) {
        const TransferOutcome outcome = SubmitNext(transferBytes_);
        if (outcome != TransferOutcome::kCompleted) return outcome;
    }
    return TransferOutcome::kCompleted;
}

bool LibusbInPipe::WaitFor(Slot& slot, Clock::time_point deadline) {
    while (slot.done == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        timeval wait = TimevalOf(left);
        libusb_handle_events_timeout_completed(context_, &wait, &slot.done);
    }
    return true;
}

void LibusbInPipe::Cancel(Slot& slot) {
    if (slot.done == 0) libusb_cancel_transfer(slot.transfer);
    while (slot.done == 0) {
        timeval wait = TimevalOf(kCancelWait);
        libusb_handle_events_timeout_completed(context_, &wait, &slot.done);
    }
}

bool LibusbInPipe::SettleReadAhead(std::uint32_t wanted, Clock::time_point deadline) {
    std::chrono::microseconds settle = kReadAheadSettle;
    while (!queue_.empty()) {
        Slot& head = *queue_.front();
        if (static_cast<std::uint32_t>(head.transfer->length) <= wanted) return true;
        if (WaitFor(head, std::min(deadline, Clock::now() + settle)) || Clock::now() >= deadline) return true;
        // Bytes go to the oldest transfer only: cancelling the head leaves those behind it
        // queued, so the scanner is never without a transfer.
        Cancel(head);
        if (head.transfer->actual_length > 0 || head.transfer->status != LIBUSB_TRANSFER_CANCELLED) return true;
        // Nothing came: the scanner is quiet (a lamp warming up). Waited for again, longer.
        queue_.pop_front();
        free_.push_back(&head);
        TopUp(wanted);
        settle *= 2;
    }
    return false;
}

void LibusbInPipe::CancelAndWait() {
    // The newest first: bytes only ever go to the oldest transfer still queued, so none can
    // slip past a cancelled transfer into a later one that is still running.
    for (auto slot = queue_.rbegin(); slot != queue_.rend(); ++slot) {
        if ((*slot)->done == 0) libusb_cancel_transfer((*slot)->transfer);
    }
    for (Slot* slot : queue_) Cancel(*slot);
}

void LibusbInPipe::PruneEmpty() {
    const auto empty = std::stable_partition(queue_.begin(), queue_.end(),
                                             [](const Slot* slot) { return slot->transfer->actual_length > 0; });
    free_.insert(free_.end(), empty, queue_.end());
    queue_.erase(empty, queue_.end());
}

void LibusbInPipe::CancelQueued() {
    CancelAndWait();
    free_.insert(free_.end(), queue_.begin(), queue_.end());
    queue_.clear();
}

Received LibusbInPipe::HandOutHead(TransferOutcome outcome) {
    handedOut_ = queue_.front();
    queue_.pop_front();
    const auto length = static_cast<std::size_t>(handedOut_->transfer->actual_length);
    return {std::span(handedOut_->buffer).first(length), outcome};
}

Received LibusbInPipe::Receive(std::uint32_t wanted, std::uint32_t timeoutMs) {
    if (handedOut_ != nullptr) free_.push_back(std::exchange(handedOut_, nullptr));
    const TransferOutcome submitted = TopUp(wanted);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!SettleReadAhead(wanted, deadline)) return {{}, submitted};
    Slot& head = *queue_.front();
    if (!WaitFor(head, deadline)) {
        // The head keeps what arrived; a cancelled transfer behind it that received bytes
        // stays, in order, for the next Receive.
        CancelAndWait();
        const Received received = HandOutHead(TransferOutcome::kTimedOut);
        PruneEmpty();
        return received;
    }
    const TransferOutcome outcome = OutcomeOfStatus(head.transfer->status);
    if (outcome == TransferOutcome::kCompleted) return HandOutHead(outcome);
    // The read fails: what was queued behind the failure is dropped with it.
    const Received received = HandOutHead(outcome);
    CancelQueued();
    return received;
}

Sent LibusbOutPipe::Send(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t timeoutMs) {
    // libusb takes a mutable pointer for both directions; an OUT transfer only reads it.
    int transferred = 0;
    const int result = libusb_bulk_transfer(handle_, endpoint_, const_cast<std::uint8_t*>(bytes),
                                            static_cast<int>(count), &transferred, timeoutMs);
    return {static_cast<std::uint32_t>(transferred), OutcomeOf(result)};
}

}  // namespace tessport_usb
