#include "bulk_pipe.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "usb_messages.h"

namespace tessport_usb {

namespace {

using Clock = std::chrono::steady_clock;

// How long the drain on open waits for more: a device that has anything left sends it at once.
constexpr std::uint32_t kDrainWaitMs = 50;
// A device that keeps sending (a scan still running) is not drained for ever.
constexpr auto kDrainLimit = std::chrono::seconds(2);

std::chrono::milliseconds Milliseconds(std::uint32_t ms) { return std::chrono::milliseconds(ms); }

// A failed transfer, said once in plain words; a stall is cleared so that the next exchange
// does not meet the halted endpoint. The call fails either way.
template <typename Pipe>
TransferOutcome Failed(Pipe& pipe, TransferOutcome outcome, bool reading, std::uint32_t timeoutMs) {
    if (outcome == TransferOutcome::kStalled) pipe.ClearStall();
    Report(TransferFailedMessage(outcome, reading, timeoutMs / 1000));
    return outcome;
}

}  // namespace

TransferOutcome PacketReader::Read(BulkInPipe& pipe, std::uint8_t* buffer, std::uint32_t count, std::uint32_t timeoutMs) {
    std::uint32_t done = 0;
    // Short and zero-length packets end a transfer but not the read, and a transfer that timed
    // out keeps what arrived: only a time without any byte arriving ends the read.
    const std::uint32_t packet = pipe.PacketSize();
    auto deadline = Clock::now() + Milliseconds(timeoutMs);
    while (true) {
        const std::size_t n = std::min<std::size_t>(unread_.size(), count - done);
        // An empty span has no data pointer, which memcpy may not be given even for no bytes.
        if (n > 0) std::memcpy(buffer + done, unread_.data(), n);
        unread_ = unread_.subspan(n);
        done += static_cast<std::uint32_t>(n);
        if (done == count) return TransferOutcome::kCompleted;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Failed(pipe, TransferOutcome::kTimedOut, true, timeoutMs);
        // Whole packets only: a device may send a full packet when fewer bytes are asked, which
        // a shorter request would lose as an overflow. No more than needed is asked, so that a
        // reply ending on a packet boundary completes the transfer without waiting for more.
        const std::uint32_t wanted = (count - done + packet - 1) / packet * packet;
        const Received received = pipe.Receive(wanted, static_cast<std::uint32_t>(left));
        if (received.outcome != TransferOutcome::kCompleted && received.outcome != TransferOutcome::kTimedOut) {
            return Failed(pipe, received.outcome, true, timeoutMs);
        }
        unread_ = received.bytes;
        if (!unread_.empty()) deadline = Clock::now() + Milliseconds(timeoutMs);
    }
}

TransferOutcome WriteAll(BulkOutPipe& pipe, const std::uint8_t* bytes, std::uint32_t count, std::uint32_t timeoutMs) {
    std::uint32_t done = 0;
    auto deadline = Clock::now() + Milliseconds(timeoutMs);
    while (done < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Failed(pipe, TransferOutcome::kTimedOut, false, timeoutMs);
        const Sent sent = pipe.Send(bytes + done, std::min(count - done, kTransferBytes), static_cast<std::uint32_t>(left));
        if (sent.outcome != TransferOutcome::kCompleted && sent.outcome != TransferOutcome::kTimedOut) {
            return Failed(pipe, sent.outcome, false, timeoutMs);
        }
        done += sent.bytes;
        if (sent.bytes != 0) deadline = Clock::now() + Milliseconds(timeoutMs);
    }
    return TransferOutcome::kCompleted;
}

void DrainStale(BulkInPipe& pipe) {
    const std::uint32_t wanted = std::max(pipe.PacketSize(), kTransferBytes / pipe.PacketSize() * pipe.PacketSize());
    const auto stop = Clock::now() + kDrainLimit;
    while (Clock::now() < stop) {
        const Received received = pipe.Receive(wanted, kDrainWaitMs);
        if (received.bytes.empty() && received.outcome != TransferOutcome::kCompleted) return;
    }
}

}  // namespace tessport_usb
