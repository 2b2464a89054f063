#include "bulk_pipe.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "usb_messages.h"

namespace tessport_usb {

namespace {

using Clock = std::chrono::steady_clock;

// A failed transfer: a stall is cleared so that the next exchange does not meet the halted
// endpoint; the call fails either way.
template <typename Pipe>
void Failed(Pipe& pipe, TransferOutcome outcome) {
    if (outcome == TransferOutcome::kStalled) {
        pipe.ClearStall();
        Report(StallMessage());
    }
}

}  // namespace

TransferOutcome PacketReader::Read(BulkInPipe& pipe, std::uint8_t* buffer, std::uint32_t count, std::uint32_t timeoutMs) {
    std::uint32_t done = 0;
    const auto take = [&](std::span<const std::uint8_t> bytes) {
        const std::size_t n = std::min<std::size_t>(bytes.size(), count - done);
        std::memcpy(buffer + done, bytes.data(), n);
        done += static_cast<std::uint32_t>(n);
        return n;
    };
    unread_ += take(std::span(leftover_).subspan(unread_));
    // Short and zero-length packets end a transfer but not the read; only a time without any
    // byte arriving ends it.
    const std::uint32_t packet = pipe.PacketSize();
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (done < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return TransferOutcome::kTimedOut;
        // Whole packets only: a device may send a full packet when fewer bytes are asked, which
        // a shorter request would lose as an overflow. No more than needed is asked, so that a
        // reply ending on a packet boundary completes the transfer without waiting for more.
        const std::uint32_t wanted = (count - done + packet - 1) / packet * packet;
        const Received received = pipe.Receive(wanted, static_cast<std::uint32_t>(left));
        if (received.outcome != TransferOutcome::kCompleted) {
            Failed(pipe, received.outcome);
            return received.outcome;
        }
        const std::size_t used = take(received.bytes);
        if (used < received.bytes.size()) {
            leftover_.assign(received.bytes.begin() + static_cast<std::ptrdiff_t>(used), received.bytes.end());
            unread_ = 0;
        }
        if (!received.bytes.empty()) deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    return TransferOutcome::kCompleted;
}

void PacketReader::Drop() {
    leftover_.clear();
    unread_ = 0;
}

TransferOutcome WriteAll(BulkOutPipe& pipe, const std::uint8_t* bytes, std::uint32_t count, std::uint32_t timeoutMs) {
    std::uint32_t done = 0;
    while (done < count) {
        const Sent sent = pipe.Send(bytes + done, std::min(count - done, kTransferBytes), timeoutMs);
        if (sent.outcome != TransferOutcome::kCompleted) {
            Failed(pipe, sent.outcome);
            return sent.outcome;
        }
        if (sent.bytes == 0) return TransferOutcome::kFailed;  // nothing moved: going on could loop for ever
        done += sent.bytes;
    }
    return TransferOutcome::kCompleted;
}

}  // namespace tessport_usb
