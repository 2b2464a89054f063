// The base of every engine: one operation per export family, the command exchange with the
// scanner, the reply buffer and the caller's record.
#pragma once

#include <cstdint>

#include "command_exchange.h"
#include "driver_context.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick {

class ScanEngine : protected CommandExchange {
public:
    explicit ScanEngine(DriverContext& context) : CommandExchange(*context.port), context_(context) {}
    virtual ~ScanEngine() = default;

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
    using CommandExchange::EjectPaper;
    using CommandExchange::FeedPaper;
    using CommandExchange::PaperFed;
    using CommandExchange::ResetScanner;
    using CommandExchange::ScanStarted;

    static std::uint8_t GammaCode(std::uint16_t gammaX100);
    std::uint16_t HalftoneCount() const;

protected:
    static constexpr std::uint32_t kReplyBufferSize = 150;

    ScannerRecord& Record() const { return *context_.record; }

    DriverContext& context_;
    std::uint8_t replyBuffer_[kReplyBufferSize];
};

}  // namespace tarnwick
