// Loads the real driver library through the OS loader, as a data source does, and binds
// its thirteen exports. Loading runs the driver's attach (the identity probe); unloading
// runs its detach.
#pragma once

#include <string>

#include "tarnwick/record.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick::test {

class LoadedDriver {
public:
    LoadedDriver() = default;
    ~LoadedDriver() { Unload(); }
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

    // False when the OS refused the load (the driver's attach failed) or an export is missing.
    bool Load();
    void Unload();
    bool IsLoaded() const { return module_ != nullptr; }
    const std::string& LoadError() const { return error_; }

    decltype(&PMOpenScanner) OpenScanner = nullptr;
    decltype(&PMCloseScanner) CloseScanner = nullptr;
    decltype(&PMGetScanError) GetScanError = nullptr;
    decltype(&PMInitAcquire) InitAcquire = nullptr;
    decltype(&PMAcquireImage) AcquireImage = nullptr;
    decltype(&PMAbortScan) AbortScan = nullptr;
    decltype(&PMGetOptionStatus) GetOptionStatus = nullptr;
    decltype(&PMEnableOption) EnableOption = nullptr;
    decltype(&PMSetFocus) SetFocus = nullptr;
    decltype(&PMGetScanPaperSize) GetScanPaperSize = nullptr;
    decltype(&PMFeed) Feed = nullptr;
    decltype(&PMEject) Eject = nullptr;
    decltype(&PMReset) Reset = nullptr;

private:
    void* module_ = nullptr;
    std::string error_;
};

}  // namespace tarnwick::test
