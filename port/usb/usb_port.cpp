#include "usb_port.h"

#include <algorithm>
#include <cstdlib>

#include "interface_choice.h"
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

bool Matches(const UsbConfig& config, libusb_device* device, const UsbId& id) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != 0) return false;
    if (descriptor.idVendor != id.vendor || descriptor.idProduct != id.product) return false;
    if (config.bus && libusb_get_bus_number(device) != *config.bus) return false;
    if (config.address && libusb_get_device_address(device) != *config.address) return false;
    return true;
}

std::uint64_t Place(libusb_device* device) {
    return (std::uint64_t{libusb_get_bus_number(device)} << 8) | libusb_get_device_address(device);
}

// libusb's parsed configuration in the shared code's terms.
std::vector<InterfaceSetting> SettingsOf(const libusb_config_descriptor& config) {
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

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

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

void UsbPort::Init() {
    Close();
    config_ = LoadConfig(ConfigFileCandidates());
    for (const std::string& problem : config_.problems) ReportOnce(problem);
    if (context_ == nullptr && libusb_init(&context_) != 0) {
        context_ = nullptr;
        ReportOnce("libusb could not be started");
    }
}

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
    if (count < 0) return present;
    for (const UsbModel& model : config_.models) {
        const std::size_t first = present.size();
        for (ssize_t i = 0; i < count; ++i) {
            if (Matches(config_, list[i], model.id)) present.push_back(libusb_ref_device(list[i]));
        }
        std::sort(present.begin() + static_cast<std::ptrdiff_t>(first), present.end(),
                  [](libusb_device* a, libusb_device* b) { return Place(a) < Place(b); });
    }
    libusb_free_device_list(list, 1);
    return present;
}

libusb_device* UsbPort::FindDevice() {
    accessDenied_ = false;
    if (context_ == nullptr) return nullptr;
    if (config_.models.empty()) {
        ReportOnce(NothingConfiguredMessage(ConfigFileCandidates()));
        return nullptr;
    }
    // The first configured model that is present; of several alike, the lowest bus and address.
    std::vector<libusb_device*> present = PresentDevices();
    if (present.empty()) return nullptr;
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

bool UsbPort::IsReady() {
    if (handle_ != nullptr) return true;
    libusb_device* device = FindDevice();
    if (device == nullptr) return false;
    libusb_device_handle* handle = OpenDevice(device);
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
    if (!claimed) Close();
    return claimed;
}

bool UsbPort::ClaimScannerInterface(libusb_device* device) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0) return false;
    const auto chosen = ChooseScannerInterface(SettingsOf(*config), ConfiguredInterface(config_, IdOf(device)));
    libusb_free_config_descriptor(config);
    if (!chosen) {
        ReportOnce(NoScannerInterfaceMessage(PlaceText(device)));
        return false;
    }
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    const int result = libusb_claim_interface(handle_, chosen->interfaceNumber);
    if (result != 0) {
        if (result == LIBUSB_ERROR_BUSY) ReportOnce(InUseMessage(PlaceText(device)));
        return false;
    }
    interface_ = chosen->interfaceNumber;
    in_ = std::make_unique<LibusbInPipe>(handle_, chosen->in, chosen->inPacketSize);
    out_ = std::make_unique<LibusbOutPipe>(handle_, chosen->out);
    reader_.Drop();
    return true;
}

void UsbPort::Close() {
    if (handle_ == nullptr) return;
    in_.reset();
    out_.reset();
    if (interface_ >= 0) libusb_release_interface(handle_, interface_);
    libusb_close(handle_);
    handle_ = nullptr;
    interface_ = -1;
    reader_.Drop();
}

bool UsbPort::Read(void* buffer, std::uint32_t count) {
    if (count == 0) return true;
    if (handle_ == nullptr || buffer == nullptr) return false;
    return reader_.Read(*in_, static_cast<std::uint8_t*>(buffer), count, TimeoutMs()) == TransferOutcome::kCompleted;
}

bool UsbPort::Write(const void* buffer, std::uint32_t count) {
    if (count == 0) return true;
    if (handle_ == nullptr || buffer == nullptr) return false;
    return WriteAll(*out_, static_cast<const std::uint8_t*>(buffer), count, TimeoutMs()) == TransferOutcome::kCompleted;
}

}  // namespace tessport_usb
