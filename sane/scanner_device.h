// One open device: the driver and port library loaded for it, the scanner session, the options
// and the page being handed out.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config_file.h"
#include "driver_library.h"
#include "options.h"
#include "page_reader.h"
#include "sane_api.h"
#include "scanner_session.h"

namespace tarnwick::sane {

struct LibraryPaths {
    std::string driver;
    std::string simulator;
};

class ScannerDevice {
public:
    // Loads the port library (or the simulator with the entry's profile) and the driver, and
    // opens the scanner.
    static SANE_Status Open(const DeviceEntry& entry, const LibraryPaths& paths,
                            std::unique_ptr<ScannerDevice>& device);
    // Ends a page in progress, then closes the scanner and unloads the driver.
    ~ScannerDevice();
    ScannerDevice(const ScannerDevice&) = delete;
    ScannerDevice& operator=(const ScannerDevice&) = delete;

    const SANE_Option_Descriptor* Descriptor(SANE_Int option) const { return options_->Descriptor(option); }
    // `action`: a SANE_Action code, checked here.
    SANE_Status Control(SANE_Int option, int action, void* value, SANE_Int* info);
    SANE_Status GetParameters(SANE_Parameters& parameters) const;
    SANE_Status Start();
    SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int& length);
    // Safe in a signal handler: only marks the page; the next call into the device ends it
    // through the driver.
    void RequestCancel() { cancelRequested_.store(true); }
    // The model the scanner reports, blanks at the end removed.
    std::string Model() const;

private:
    ScannerDevice(std::unique_ptr<source::ScannerStack> stack);
    // Ends the page: cancelled through the driver when rows are left, the sheet ejected.
    void EndPage();
    // Carries out a cancel marked since the last call: a page in progress ends as cancelled;
    // without one the device is idle again.
    void TakeCancel();
    SANE_Status NextRow();

    std::unique_ptr<source::ScannerStack> stack_;
    source::ScannerSession session_;
    std::optional<Options> options_;
    std::optional<source::PageReader> page_;
    bool pageFromFeeder_ = false;
    SANE_Parameters pageParameters_{};
    std::vector<std::uint8_t> row_;  // the current row
    std::size_t rowOffset_ = 0;      // bytes of it handed out
    // What sane_read answers when no page is handed out: how the last page ended (its end, a
    // cancel or a failure) until the next start or cancel; INVAL while idle.
    SANE_Status afterPage_ = SANE_STATUS_INVAL;
    std::atomic<bool> cancelRequested_{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "sane_cancel may run in a signal handler");
};

}  // namespace tarnwick::sane
