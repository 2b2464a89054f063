// The scanner's two bulk pipes as the shared code sees them, and how DDRead and DDWrite move a
// byte stream over them.
//
// A system layer provides: a BulkInPipe and a BulkOutPipe on the claimed interface (one
// transfer at a time, or several queued, as long as Receive hands out the bytes in order).
#pragma once

#include <cstdint>
#include <span>

namespace tessport_usb {

// Large transfers keep a fast scanner streaming; a multiple of every packet size.
inline constexpr std::uint32_t kTransferBytes = 64 * 1024;

enum class TransferOutcome {
    kCompleted,
    kTimedOut,  // nothing more came within the time given
    kStalled,   // the endpoint halted
    kOverflow,  // the device sent more than was asked (babble)
    kGone,      // the device was unplugged
    kFailed,    // any other error
};

struct Received {
    std::span<const std::uint8_t> bytes;  // valid until the next call
    TransferOutcome outcome = TransferOutcome::kCompleted;
};

struct Sent {
    std::uint32_t bytes = 0;
    TransferOutcome outcome = TransferOutcome::kCompleted;
};

class BulkInPipe {
public:
    virtual ~BulkInPipe() = default;
    virtual std::uint32_t PacketSize() const = 0;
    // The bytes of one transfer asked for at least `wanted` bytes (whole packets, at least one):
    // it ends at a short or zero-length packet, when full, or after `timeoutMs` (kTimedOut, with
    // the bytes that arrived before). A pipe that reads ahead may hand out more than `wanted`.
    virtual Received Receive(std::uint32_t wanted, std::uint32_t timeoutMs) = 0;
    virtual void ClearStall() = 0;
};

class BulkOutPipe {
public:
    virtual ~BulkOutPipe() = default;
    // One transfer of `count` bytes (at most kTransferBytes) within `timeoutMs`.
    virtual Sent Send(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t timeoutMs) = 0;
    virtual void ClearStall() = 0;
};

// DDRead over a BulkInPipe: exactly the count, asking the pipe for whole packets, no more than
// the count rounded up to packets; what a transfer brought beyond the count waits for the next
// Read. It fails when no byte arrived for the timeout; bytes of a transfer that timed out are kept.
class PacketReader {
public:
    // Exactly `count` bytes into `buffer`, or the outcome that ended the read.
    TransferOutcome Read(BulkInPipe& pipe, std::uint8_t* buffer, std::uint32_t count, std::uint32_t timeoutMs);
    // Forgets the bytes read but not yet handed out; called before the pipe is replaced.
    void Drop() { unread_ = {}; }

private:
    // The rest of the pipe's last transfer, still in the pipe's buffer: the pipe is asked for
    // more only once it is used up, so it stays valid without a copy.
    std::span<const std::uint8_t> unread_;
};

// DDWrite over a BulkOutPipe: exactly the count, in transfers of at most kTransferBytes; it fails
// when the device took no byte for the timeout.
TransferOutcome WriteAll(BulkOutPipe& pipe, const std::uint8_t* bytes, std::uint32_t count, std::uint32_t timeoutMs);

// On open: reads and drops what the IN pipe still holds from an earlier program (an aborted
// page, a crash), so that it is not taken for the answer to the next command.
void DrainStale(BulkInPipe& pipe);

}  // namespace tessport_usb
