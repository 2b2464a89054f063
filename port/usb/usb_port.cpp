/*
 * Implements the scanner port on libusb. Init loads the configuration and starts the context; Open
 * then finds a device, opens it, claims its interface and builds the two pipes that Read and Write
 * use until Close. A non-null handle_ means the port is open, and outside Open it implies that
 * both pipes exist. Device pointers returned by PresentDevices and FindDevice carry a reference
 * which the caller must release. Failures of set-up are reported once and become false or null
 * results.
 */
#include "usb_port.h"

#include <algorithm>

#include "usb_messages.h"

namespace tessport_usb {

namespace {

std::string PlaceText(libusb_device* device) {
    return "bus " + std::to_string(libusb_get_bus_number(device)) + " device " +
           std::to_string(libusb_get_device_address(device));
}

UsbId IdOf(libusb_device* device) {
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(device, &descriptor);
    return {descriptor.idVendor, descriptor.idProduct};
}

// A device whose descriptor cannot be read counts as no match. Bus and address narrow the search
// only when they are configured.
bool Matches(const UsbConfig& config, libusb_device* device, const UsbId& id) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != 0) return false;
    if (descriptor.idVendor != id.vendor || descriptor.idProduct != id.product) return false;
    if (config.bus && libusb_get_bus_number(device) != *config.bus) return false;
    if (config.address && libusb_get_device_address(device) != *config.address) return false;
    return true;
}

// A sort key with the bus above the 8-bit address: bus 1 device 9 is 0x109 and bus 2 device 3 is
// 0x203, so the lower bus comes first whatever the address.
std::uint64_t Place(libusb_device* device) {
    return (std::uint64_t{libusb_get_bus_number(device)} << 8) | libusb_get_device_address(device);
}

// libusb's parsed configuration in the shared code's terms.
std::vector<InterfaceSetting> SettingsOf(const libusb_config_descriptor& config) {
    // Flattens the tree: each alternate setting becomes an entry of its own, in descriptor order.
    // Everything is copied, so the result outlives the libusb descriptor.
    std::vector<InterfaceSetting> settings;
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        const libusb_interface& interface = config.interface[i];
        for (int a = 0; a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& d = interface.altsetting[a];
            InterfaceSetting setting{d.bInterfaceNumber, d.bAlternateSetting, d.bInterfaceClass, {}};
            for (int e = 0; e < d.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& endpoint = d.endpoint[e];
                setting.endpoints.push_back({endpoint.bEndpointAddress, endpoint.bmAttributes, endpoint.wMaxPacketSize});
            }
            settings.push_back(std::move(setting));
        }
    }
    return settings;
}

}  // namespace

// The order matters: Init hands this list to LoadConfig, and FindDevice shows it to the user when
// no model is configured.
std::vector<std::string> ConfigFileCandidates() {
    std::vector<std::string> files;
    if (const char* xdg = Environment("XDG_CONFIG_HOME")) {
        files.push_back(std::string(xdg) + "/tessport/usb.conf");
    } else if (const char* home = Environment("HOME")) {
        files.push_back(std::string(home) + "/.config/tessport/usb.conf");
    }
    files.push_back("/etc/tessport/usb.conf");
    return files;
}

// May be called again at any time: an open port is closed before its configuration is replaced,
// while a running context is kept.
void UsbPort::Init() {
    Close();
    config_ = LoadConfig(ConfigFileCandidates());
    for (const std::string& problem : config_.problems) ReportOnce(problem);
    if (context_ == nullptr && libusb_init(&context_) != 0) {
        // Started and the checks below take a null context to mean that libusb is not running, so
        // a failed start must leave null here.
        context_ = nullptr;
        ReportOnce("libusb could not be started");
    }
}

// The handle must be closed before libusb_exit ends the context it belongs to. A second call, such
// as the destructor's, does nothing.
void UsbPort::Exit() {
    Close();
    if (context_ != nullptr) libusb_exit(context_);
    context_ = nullptr;
}

std::vector<libusb_device*> UsbPort::PresentDevices() {
    std::vector<libusb_device*> present;
    if (context_ == nullptr) return present;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_, &list);
    // A negative count is an error code; no list was allocated, so there is nothing to free.
    if (count < 0) return present;
    for (const UsbModel& model : config_.models) {
        const std::size_t first = present.size();
        for (ssize_t i = 0; i < count; ++i) {
            // Takes a reference of its own, because freeing the list below drops the one the list
            // holds.
            if (Matches(config_, list[i], model.id)) present.push_back(libusb_ref_device(list[i]));
        }
        // Sorts only the devices just added for this model, so the configured order of models
        // outranks the place on the bus.
        std::sort(present.begin() + static_cast<std::ptrdiff_t>(first), present.end(),
                  [](libusb_device* a, libusb_device* b) { return Place(a) < Place(b); });
    }
    libusb_free_device_list(list, 1);
    return present;
}

libusb_device* UsbPort::FindDevice() {
    // Cleared for each search, so a refusal from an earlier attempt does not linger when the
    // device is now absent.
    accessDenied_ = false;
    if (context_ == nullptr) return nullptr;
    if (config_.models.empty()) {
        ReportOnce(NothingConfiguredMessage(ConfigFileCandidates()));
        return nullptr;
    }
    // The first configured model that is present; of several alike, the lowest bus and address.
    std::vector<libusb_device*> present = PresentDevices();
    if (present.empty()) return nullptr;
    // Only the first device is handed on; the references to the others end here.
    for (std::size_t i = 1; i < present.size(); ++i) libusb_unref_device(present[i]);
    return present.front();
}

std::vector<std::string> UsbPort::PresentSelectors() {
    std::vector<std::string> selectors;
    for (libusb_device* device : PresentDevices()) {
        selectors.push_back(SelectorText(IdOf(device), libusb_get_bus_number(device), libusb_get_device_address(device)));
        libusb_unref_device(device);
    }
    return selectors;
}

// Both IsReady and Open come through here, so accessDenied_ reflects the latest attempt by either.
// Only a refusal of access gets a message; other errors just give null.
libusb_device_handle* UsbPort::OpenDevice(libusb_device* device) {
    libusb_device_handle* handle = nullptr;
    const int result = libusb_open(device, &handle);
    accessDenied_ = result == LIBUSB_ERROR_ACCESS;
    if (accessDenied_) {
        ReportOnce(PermissionDeniedMessage(IdOf(device), PlaceText(device),
                                           "install the udev rule that gives the logged-in user access "
                                           "(60-tessport-usb.rules), then plug the scanner in again"));
    }
    return result == 0 ? handle : nullptr;
}

// An open port answers at once. Otherwise the device is opened as a trial and closed again without
// claiming anything, so an interface held by another program shows up only in Open.
bool UsbPort::IsReady() {
    if (handle_ != nullptr) return true;
    libusb_device* device = FindDevice();
    if (device == nullptr) return false;
    // What DDOpen needs besides the claim: a configuration with an interface the scanner speaks on.
    libusb_device_handle* handle = ScannerInterfaceOf(device) ? OpenDevice(device) : nullptr;
    // An open handle keeps its own reference to the device, so this one can go whether or not the
    // opening worked.
    libusb_unref_device(device);
    if (handle == nullptr) return false;
    libusb_close(handle);
    return true;
}

bool UsbPort::Open() {
    if (handle_ != nullptr) return true;
    libusb_device* device = FindDevice();
    if (device == nullptr) return false;
    handle_ = OpenDevice(device);
    const bool claimed = handle_ != nullptr && ClaimScannerInterface(device);
    libusb_unref_device(device);
    // Undoes whatever was reached: Close returns at once if the device never opened, and releases
    // the interface if the claim succeeded but a later step failed.
    if (!claimed) Close();
    return claimed;
}

std::optional<ScannerInterface> UsbPort::ScannerInterfaceOf(libusb_device* device) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0) {
        ReportOnce(NotConfiguredMessage(PlaceText(device)));
        return std::nullopt;
    }
    const auto chosen = ChooseScannerInterface(SettingsOf(*config), ConfiguredInterface(config_, IdOf(device)));
    // SettingsOf has already copied the endpoint data, so the descriptor is no longer needed,
    // whether or not an interface was chosen.
    libusb_free_config_descriptor(config);
    if (!chosen) ReportOnce(NoScannerInterfaceMessage(PlaceText(device)));
    return chosen;
}

bool UsbPort::ClaimScannerInterface(libusb_device* device) {
    const auto chosen = ScannerInterfaceOf(device);
    if (!chosen) return false;
    // Only the chosen interface's kernel driver is detached; a printer's beside it stays.
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    int result = libusb_claim_interface(handle_, chosen->interfaceNumber);
    if (result == LIBUSB_ERROR_BUSY) {
        ReportOnce(InUseMessage(PlaceText(device)));
        return false;
    }
    if (result != 0) {
        ReportOnce(ClaimFailedMessage(PlaceText(device), libusb_error_name(result)));
        return false;
    }
    // Recorded right after the claim, so that Close releases the interface if selecting the
    // alternate setting fails.
    interface_ = chosen->interfaceNumber;
    // Setting 0 is the USB default and needs no request. Any other must be selected before the
    // pipes are used, since the chosen endpoints belong to it.
    if (chosen->alternateSetting != 0) {
        result = libusb_set_interface_alt_setting(handle_, chosen->interfaceNumber, chosen->alternateSetting);
        if (result != 0) {
            ReportOnce(ClaimFailedMessage(PlaceText(device), std::string("alternate setting: ") + libusb_error_name(result)));
            return false;
        }
    }
    in_ = std::make_unique<LibusbInPipe>(context_, handle_, chosen->in, chosen->inPacketSize);
    out_ = std::make_unique<LibusbOutPipe>(handle_, chosen->out);
    reader_.Drop();
    // A halt and unread output left by an earlier program (an aborted page, a crash) must not
    // meet the next command.
    in_->ClearStall();
    // Both halts are cleared before draining, because a halted endpoint moves no data until then.
    out_->ClearStall();
    DrainStale(*in_);
    in_->CancelQueued();
    return true;
}

void UsbPort::Close() {
    if (handle_ == nullptr) return;
    // The pipes were built on handle_, so they go before it is closed; the interface is likewise
    // released while the handle is still valid.
    in_.reset();
    out_.reset();
    if (interface_ >= 0) libusb_release_interface(handle_, interface_);
    libusb_close(handle_);
    handle_ = nullptr;
    interface_ = -1;
    reader_.Drop();
}

// Outcomes other than kGone leave the port open, so the caller may try again. Close destroys the
// pipes, so this must run only after the transfer call has returned.
bool UsbPort::Finished(TransferOutcome outcome) {
    // Unplugged, the device is not coming back at this address: not ready, not open.
    if (outcome == TransferOutcome::kGone) Close();
    return outcome == TransferOutcome::kCompleted;
}

// A count of zero succeeds even on a closed port or with a null buffer. The timeout is passed in
// milliseconds: the default 120 seconds becomes 120000, and the 3600-second maximum still fits 32
// bits.
bool UsbPort::Read(void* buffer, std::uint32_t count) {
    if (count == 0) return true;
    if (handle_ == nullptr || buffer == nullptr) return false;
    return Finished(reader_.Read(*in_, static_cast<std::uint8_t*>(buffer), count, TimeoutMs()));
}

// The checks come in the same order as in Read, so an empty write also succeeds on a closed port.
bool UsbPort::Write(const void* buffer, std::uint32_t count) {
    if (count == 0) return true;
    if (handle_ == nullptr || buffer == nullptr) return false;
    // The transfers reading ahead stay queued: the reply, or the next block once this answers
    // the last, goes straight into them.
    return Finished(WriteAll(*out_, static_cast<const std::uint8_t*>(buffer), count, TimeoutMs()));
}

}  // namespace tessport_usb
