// The base of every engine: the channel, the reply buffer, the paper-path flags and the
// command exchanges both engines share.
#pragma once

#include <cstdint>
#include <memory>

#include "channel.h"
#include "driver_context.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick {

// How reading a reply went (ReadReply).
enum class ReplyStatus {
    Ok,
    ReadFailed,  // a port read failed
    NoStx,       // the header did not begin with STX
    TooLong,     // the header announced more data than fits; nothing more was read
};

struct Reply {
    ReplyStatus result;
    std::uint8_t status;   // the header's status byte (valid once the header was read)
    std::uint16_t length;  // the announced data length (likewise)
    bool Ok() const { return result == ReplyStatus::Ok; }
};

class ScanEngine {
public:
    explicit ScanEngine(DriverContext& context);
    virtual ~ScanEngine();

    ScanEngine(const ScanEngine&) = delete;
    ScanEngine& operator=(const ScanEngine&) = delete;

    // One operation per export family, in this order.
    virtual int EnableOption(std::uint32_t value) = 0;
    virtual void Close() = 0;
    virtual int Open() = 0;
    virtual int GetScanError() = 0;
    virtual int AbortScan() = 0;
    virtual int InitAcquire(std::uint32_t layout, PMProgressCallback callback, AcquireInfo* info) = 0;
    virtual int AcquireImage(void* buffer, std::uint32_t length, AcquireInfo* info) = 0;
    virtual int GetOptionStatus(std::uint8_t* statusByte, std::uint32_t which) = 0;
    virtual int SetFocus(std::uint32_t mode, std::int32_t position) = 0;
    virtual int GetScanPaperSize(std::uint32_t which, std::uint32_t* width, std::uint32_t* height) = 0;

    // Behind PMReset, PMFeed and PMEject.
    int ResetScanner();
    int FeedPaper();
    int EjectPaper();

    static std::uint8_t GammaCode(std::uint16_t gammaX100);
    std::uint16_t HalftoneCount() const;

    // False when construction could not allocate what the engine owns; such an engine
    // must not be used.
    virtual bool IsUsable() const { return channel_ != nullptr; }
    bool PaperFed() const { return paperFed_; }
    bool ScanStarted() const { return scanStarted_; }

protected:
    static constexpr std::uint32_t kReplyBufferSize = 150;

    // An ESC command without waiting for anything; 'G' marks the scan as started.
    int SendCommand(std::uint8_t letter, const void* data, std::uint32_t length);
    int SendControl(std::uint8_t byte) { return channel_->SendControl(byte); }
    int WaitAck() { return channel_->WaitAck(); }
    // ESC letter; ACK; the parameter bytes (prefix left out when 0xFF); ACK.
    int SendEscData(std::uint8_t letter, std::uint8_t prefix, const void* data, std::uint32_t length);
    int SendEscByte(std::uint8_t letter, std::uint32_t value);
    // Marks the scan as started, as a 'G' does (the FS engine's own start command).
    void MarkScanStarted();

    // Reads a ReplyHeader into buffer[0..3], then the announced data: over the header when
    // dataOffset is 0, behind it when 4. Data that would not fit in capacity is never read.
    Reply ReadReply(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t dataOffset);

    ScannerRecord& Record() const { return *context_.record; }
    PortLibrary& Port() const { return *context_.port; }

    DriverContext& context_;
    std::unique_ptr<Channel> channel_;
    std::uint8_t replyBuffer_[kReplyBufferSize];
    bool paperFed_ = false;     // a sheet was fed and its scan has not started
    bool scanStarted_ = false;  // a scan started and its sheet was not ejected
};

}  // namespace tarnwick
