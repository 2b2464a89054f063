// The identity probe run at load: one ESC 'I' exchange decides which engine the scanner gets.
#pragma once

#include "../channel/scan_engine.h"

namespace tarnwick {

// A minimal engine that lives only for the probe; its scan operations are never called.
class ProbeEngine final : public ScanEngine {
public:
    explicit ProbeEngine(DriverContext& context) : ScanEngine(context) {}

    int Open() override;
    void Close() override;
    int Identify();
    std::uint8_t Status() const { return status_; }

    int EnableOption(std::uint32_t) override { return 0; }
    int GetScanError() override { return 0; }
    int AbortScan() override { return 0; }
    int InitAcquire(std::uint32_t, PMProgressCallback, AcquireInfo*) override { return 0; }
    int AcquireImage(void*, std::uint32_t, AcquireInfo*) override { return 0; }
    int GetOptionStatus(std::uint8_t*, std::uint32_t) override { return 0; }
    int SetFocus(std::uint32_t, std::int32_t) override { return 0; }
    int GetScanPaperSize(std::uint32_t, std::uint32_t*, std::uint32_t*) override { return 0; }

private:
    bool portOpened_ = false;
    std::uint8_t status_ = 0;
};

// True when the scanner reports the FS command set. Any failure is silent and answers
// false; the port is then left as the failure left it (the engine's own Open accepts an
// open port).
bool RunProbe(DriverContext& context);

}  // namespace tarnwick
