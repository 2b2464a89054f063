/*
 * Turns a device string into a loaded scanner driver whose exports can be called through a table
 * of function pointers. ParseDeviceAddress sorts the string into a kind and a target, and Load
 * derives from them the port library, the driver and the environment. The port takes its settings
 * from environment variables while the driver is being loaded, so they must be set before the
 * driver is opened. The resulting stack owns both library handles; when a step fails, Load returns
 * null and the partly built stack releases what it had opened.
 */
#include "driver_library.h"

#include <tessport/tessport.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "system.h"
#include "usb_scanners.h"

// The driver and the simulator of this build tree (set by CMake).
#ifndef TARNWICK_SOURCE_DEFAULT_DRIVER
#error "TARNWICK_SOURCE_DEFAULT_DRIVER must name the driver library"
#endif
#ifndef TARNWICK_SOURCE_DEFAULT_PORT
#error "TARNWICK_SOURCE_DEFAULT_PORT must name the simulator (or be empty)"
#endif

namespace tarnwick::source {

namespace {

// F comes from the member passed as target, so the cast takes its signature from there. Nothing
// checks it against the library: name and member must be paired correctly by hand.
template <typename F>
bool Bind(void* library, const char* name, F& target, std::string& error) {
    target = reinterpret_cast<F>(os::LibrarySymbol(library, name));
    if (target == nullptr) error = std::string("the driver lacks the export ") + name;
    return target != nullptr;
}

bool BindExports(void* library, DriverApi& api, std::string& error) {
    // The chain stops at the first missing export, so error names that one and later members are
    // not touched.
    return Bind(library, "PMOpenScanner", api.openScanner, error) &&
           Bind(library, "PMCloseScanner", api.closeScanner, error) &&
           Bind(library, "PMGetScanError", api.getScanError, error) &&
           Bind(library, "PMInitAcquire", api.initAcquire, error) &&
           Bind(library, "PMAcquireImage", api.acquireImage, error) &&
           Bind(library, "PMAbortScan", api.abortScan, error) &&
           Bind(library, "PMGetOptionStatus", api.getOptionStatus, error) &&
           Bind(library, "PMEnableOption", api.enableOption, error) &&
           Bind(library, "PMSetFocus", api.setFocus, error) &&
           Bind(library, "PMGetScanPaperSize", api.getScanPaperSize, error) &&
           Bind(library, "PMFeed", api.feed, error) && Bind(library, "PMEject", api.eject, error) &&
           Bind(library, "PMReset", api.reset, error);
}

// Sets an environment variable until the object's end, then puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        // Copies the old text before the variable changes, as the change may invalidate getenv's
        // pointer. A variable that was unset leaves previous_ empty and is removed again at the
        // end, while one set to an empty string is restored as such.
        if (const char* old = std::getenv(name)) previous_ = old;
        os::SetEnvironment(name, value);
    }
    ~ScopedEnvironment() {
        if (previous_) {
            os::SetEnvironment(name_, *previous_);
        } else {
            os::UnsetEnvironment(name_);
        }
    }
    // A copy would put the old value back a second time, possibly over a newer one.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* name_;
    std::optional<std::string> previous_;
};

bool EndsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first: for a text shorter than the suffix the unsigned subtraction
    // would wrap and compare would throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A library file rather than a simulator profile.
bool IsPortLibraryPath(const std::string& device) {
    return device.find('/') != std::string::npos || device.find('\\') != std::string::npos ||
           EndsWith(device, ".so") || EndsWith(device, ".dll");
}

}  // namespace

LoadedLibrary::~LoadedLibrary() {
    if (handle_ != nullptr) os::CloseLibrary(handle_);
}

// Takes over the handle and leaves other empty, so the library is closed once. Without the
// self-assignment test the object would close its own library and lose the handle.
LoadedLibrary& LoadedLibrary::operator=(LoadedLibrary&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) os::CloseLibrary(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

DeviceAddress ParseDeviceAddress(const std::string& device) {
    if (device.empty()) return {};
    // Tested before the path rule, so a USB name is not taken for a path whatever characters it
    // holds.
    if (NamesUsbDevice(device)) return {DeviceAddress::Kind::Usb, std::string(UsbSelector(device))};
    // A simulator profile's options may hold paths ("esc-b8,image=/x.png"): only what comes
    // before the first comma tells a port library's path from a profile.
    if (IsPortLibraryPath(device.substr(0, device.find(',')))) return {DeviceAddress::Kind::PortLibrary, device};
    return {DeviceAddress::Kind::Simulator, device};
}

std::unique_ptr<ScannerStack> ScannerStack::Load(const DeviceAddress& address, const std::string& driverPath,
                                                 std::string& error, const std::string& simulatorPath,
                                                 bool* portAccessDenied) {
    std::unique_ptr<ScannerStack> stack(new ScannerStack());
    std::string portPath = simulatorPath.empty() ? std::string(TARNWICK_SOURCE_DEFAULT_PORT) : simulatorPath;
    std::string defaultDriver = TARNWICK_SOURCE_DEFAULT_DRIVER;
    // Lives until Load returns, by any path, so the simulator's profile is in the environment
    // while the driver loads and the former value is back afterwards.
    std::optional<ScopedEnvironment> profile;
    switch (address.kind) {
        case DeviceAddress::Kind::Default: break;
        case DeviceAddress::Kind::Simulator:
            // The simulator reads its profile when the driver's load initialises the port.
            profile.emplace("TESSPORT_SIM", address.target);
            break;
        case DeviceAddress::Kind::PortLibrary: portPath = address.target; break;
        case DeviceAddress::Kind::Usb:
            portPath = UsbPortLibraryPath();
            if (portPath.empty()) {
                error = "this build has no USB port library";
                return nullptr;
            }
            // Replaces only the default: a driverPath given by the caller still wins below.
            if (!UsbDriverPath().empty()) defaultDriver = UsbDriverPath();
            // The port reads which scanner to drive when the driver's load initialises it.
            if (!address.target.empty()) os::SetEnvironment("TESSPORT_USB", address.target);
            break;
    }
    // The port is opened before the driver, whose load initialises it. An empty path skips this
    // step and leaves port_ without a handle.
    if (!portPath.empty()) {
        void* port = os::OpenLibrary(portPath, true, error);
        if (port == nullptr) return nullptr;
        stack->port_ = LoadedLibrary(port);
    }
    void* driver = os::OpenLibrary(driverPath.empty() ? defaultDriver : driverPath, false, error);
    if (driver == nullptr) {
        // Asked before the port library is unloaded with the stack.
        if (portAccessDenied != nullptr) *portAccessDenied = stack->PortAccessDenied();
        return nullptr;
    }
    stack->driver_ = LoadedLibrary(driver);
    // The stack already owns the driver here, so a missing export unloads it again on return.
    if (!BindExports(driver, stack->api_, error)) return nullptr;
    return stack;
}

bool ScannerStack::PortAccessDenied() const {
    if (port_.Handle() == nullptr) return false;
    // Not one of the functions the driver binds: only the USB port library offers it.
    const auto accessDenied = reinterpret_cast<DDAccessDeniedFunction>(os::LibrarySymbol(port_.Handle(), "DDAccessDenied"));
    return accessDenied != nullptr && accessDenied() != 0;
}

// The body runs before the members are destroyed, so the driver's code is still loaded for this
// call. The null test covers a stack given up before the export was bound.
ScannerStack::~ScannerStack() {
    if (api_.closeScanner != nullptr) api_.closeScanner(3);
}

}  // namespace tarnwick::source
