// The driver, loaded by path as a TWAIN data source loads it (not linked), with its thirteen
// exports bound; and the port library it is to use.
#pragma once

#include <memory>
#include <string>

#include "tarnwick/tarnwick.h"

namespace tarnwick::source {

struct DriverApi {
    decltype(&PMOpenScanner) openScanner = nullptr;
    decltype(&PMCloseScanner) closeScanner = nullptr;
    decltype(&PMGetScanError) getScanError = nullptr;
    decltype(&PMInitAcquire) initAcquire = nullptr;
    decltype(&PMAcquireImage) acquireImage = nullptr;
    decltype(&PMAbortScan) abortScan = nullptr;
    decltype(&PMGetOptionStatus) getOptionStatus = nullptr;
    decltype(&PMEnableOption) enableOption = nullptr;
    decltype(&PMSetFocus) setFocus = nullptr;
    decltype(&PMGetScanPaperSize) getScanPaperSize = nullptr;
    decltype(&PMFeed) feed = nullptr;
    decltype(&PMEject) eject = nullptr;
    decltype(&PMReset) reset = nullptr;
};

// A loaded library that stays loaded for the object's life.
class LoadedLibrary {
public:
    LoadedLibrary() = default;
    explicit LoadedLibrary(void* handle) : handle_(handle) {}
    ~LoadedLibrary();
    LoadedLibrary(LoadedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    LoadedLibrary& operator=(LoadedLibrary&& other) noexcept;
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    void* Handle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

// Where the scanner is, as a device name or a front end's configuration gives it.
struct DeviceAddress {
    enum class Kind { Default, Simulator, PortLibrary, Usb };
    Kind kind = Kind::Default;
    std::string target;  // the simulator profile with its options, the port library's path, the USB selector
};

// "PROFILE[,OPTION...]", a port library's path, "usb[:SELECTOR]", or empty for the default
// scanner. What comes before the first comma is a path when it holds a slash or a backslash or
// ends in .so or .dll (a profile's options may hold paths); any other name is taken as a profile,
// for the simulator to refuse.
DeviceAddress ParseDeviceAddress(const std::string& device);

// The driver and the port library under it. The port library is loaded first (so that the
// driver's load-time identity probe already talks to it) and unloaded last.
class ScannerStack {
public:
    // `device`: a simulator profile, the path of a port library, or "usb[:SELECTOR]" for the USB
    // port library of this build (see usb_scanners.h); empty: the default scanner
    // (the simulator of this build tree, with TESSPORT_SIM as the environment has it).
    // `driverPath` empty: the driver of this build tree. `simulatorPath`: the simulator a profile
    // is loaded with (empty: the one of this build tree). The profile is handed to the simulator
    // for the driver's load only; the process's environment is as it was afterwards.
    // `portAccessDenied`, when given, is set when the driver did not load and the port library
    // says the scanner is there but this user may not open it: on Windows the driver refuses to
    // load without a ready port, so a refusal is learnt here rather than from an open.
    static std::unique_ptr<ScannerStack> Load(const DeviceAddress& address, const std::string& driverPath,
                                              std::string& error, const std::string& simulatorPath = "",
                                              bool* portAccessDenied = nullptr);
    static std::unique_ptr<ScannerStack> Load(const std::string& device, const std::string& driverPath,
                                              std::string& error, bool* portAccessDenied = nullptr) {
        return Load(ParseDeviceAddress(device), driverPath, error, "", portAccessDenied);
    }
    // Ends the driver's life in this process (PMCloseScanner mode 3), then unloads it.
    ~ScannerStack();

    const DriverApi& Api() const { return api_; }
    // The port library says the scanner is there but this user may not open it (a port library
    // that cannot tell says no). Asked when the driver found the scanner not ready.
    bool PortAccessDenied() const;

private:
    ScannerStack() = default;

    LoadedLibrary port_;
    LoadedLibrary driver_;
    DriverApi api_;
};

}  // namespace tarnwick::source
