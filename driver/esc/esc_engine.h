// The engine for scanners that speak only ESC commands.
#pragma once

#include "../channel/scan_engine.h"

namespace tarnwick {

class EscEngine final : public ScanEngine {
public:
    explicit EscEngine(DriverContext& context) : ScanEngine(context) {}

    int EnableOption(std::uint32_t value) override;
    void Close() override;
    int Open() override;
    int GetScanError() override;
    int AbortScan() override;
    int InitAcquire(std::uint32_t layout, PMProgressCallback callback, AcquireInfo* info) override;
    int AcquireImage(void* buffer, std::uint32_t length, AcquireInfo* info) override;
    int GetOptionStatus(std::uint8_t* statusByte, std::uint32_t which) override;
    int SetFocus(std::uint32_t mode, std::int32_t position) override;
    int GetScanPaperSize(std::uint32_t which, std::uint32_t* width, std::uint32_t* height) override;
};

}  // namespace tarnwick
