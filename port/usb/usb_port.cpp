#include "usb_port.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace tessport_usb {

namespace {

// Large transfers keep a fast scanner streaming; a multiple of every packet size.
constexpr std::uint32_t kTransferBytes = 64 * 1024;

void Report(const std::string& message) { std::fprintf(stderr, "tessport (usb): %s\n", message.c_str()); }

// Messages about the set-up once per process: the port runs inside somebody else's program,
// which may ask again and again.
void ReportOnce(const std::string& message) {
    static std::set<std::string> reported;
    if (reported.insert(message).second) Report(message);
}

std::string IdText(const UsbId& id) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", id.vendor, id.product);
    return text;
}

std::string PlaceText(libusb_device* device) {
    return "bus " + std::to_string(libusb_get_bus_number(device)) + " device " +
           std::to_string(libusb_get_device_address(device));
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

struct BulkPair {
    int interfaceNumber = -1;
    unsigned char in = 0;
    unsigned char out = 0;
    std::uint32_t inPacketSize = 0;
};

// The first interface (first alternate setting) with a bulk IN and a bulk OUT endpoint.
BulkPair FindBulkPair(const libusb_config_descriptor& config) {
    for (int i = 0; i < config.bNumInterfaces; ++i) {
        if (config.interface[i].num_altsetting < 1) continue;
        const libusb_interface_descriptor& setting = config.interface[i].altsetting[0];
        BulkPair pair;
        for (int e = 0; e < setting.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
            if ((endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
            if ((endpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN) {
                if (pair.in == 0) {
                    pair.in = endpoint.bEndpointAddress;
                    pair.inPacketSize = endpoint.wMaxPacketSize & 0x7FF;
                }
            } else if (pair.out == 0) {
                pair.out = endpoint.bEndpointAddress;
            }
        }
        if (pair.in != 0 && pair.out != 0 && pair.inPacketSize != 0) {
            pair.interfaceNumber = setting.bInterfaceNumber;
            return pair;
        }
    }
    return BulkPair{};
}

}  // namespace

void UsbPort::Init() {
    Close();
    config_ = LoadConfig();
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
    for (const UsbId& id : config_.ids) {
        const std::size_t first = present.size();
        for (ssize_t i = 0; i < count; ++i) {
            if (Matches(config_, list[i], id)) present.push_back(libusb_ref_device(list[i]));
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
    if (config_.ids.empty()) {
        ReportOnce("no USB scanner configured: set TESSPORT_USB=VVVV:PPPP or write \"usb 0xVVVV 0xPPPP\" into "
               "~/.config/tessport/usb.conf or /etc/tessport/usb.conf");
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
        libusb_device_descriptor descriptor{};
        libusb_get_device_descriptor(device, &descriptor);
        selectors.push_back(IdText({descriptor.idVendor, descriptor.idProduct}) + "@" +
                            std::to_string(libusb_get_bus_number(device)) + ":" +
                            std::to_string(libusb_get_device_address(device)));
        libusb_unref_device(device);
    }
    return selectors;
}

libusb_device_handle* UsbPort::OpenDevice(libusb_device* device) {
    libusb_device_handle* handle = nullptr;
    const int result = libusb_open(device, &handle);
    accessDenied_ = result == LIBUSB_ERROR_ACCESS;
    if (accessDenied_) {
        libusb_device_descriptor descriptor{};
        libusb_get_device_descriptor(device, &descriptor);
        ReportOnce("permission denied on the USB scanner " + IdText({descriptor.idVendor, descriptor.idProduct}) +
               " at " + PlaceText(device) +
               ": install the udev rule that gives the logged-in user access (60-tessport-usb.rules), "
               "then plug the scanner in again");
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
    const BulkPair pair = FindBulkPair(*config);
    libusb_free_config_descriptor(config);
    if (pair.interfaceNumber < 0) {
        ReportOnce("the USB device at " + PlaceText(device) + " has no interface with bulk IN and OUT endpoints");
        return false;
    }
    libusb_set_auto_detach_kernel_driver(handle_, 1);
    const int result = libusb_claim_interface(handle_, pair.interfaceNumber);
    if (result != 0) {
        if (result == LIBUSB_ERROR_BUSY) ReportOnce("the USB scanner at " + PlaceText(device) + " is in use by another program");
        return false;
    }
    interface_ = pair.interfaceNumber;
    inEndpoint_ = pair.in;
    outEndpoint_ = pair.out;
    packetSize_ = pair.inPacketSize;
    packets_.assign(std::max(packetSize_, kTransferBytes / packetSize_ * packetSize_), 0);
    unread_ = filled_ = 0;
    return true;
}

void UsbPort::Close() {
    if (handle_ == nullptr) return;
    if (interface_ >= 0) libusb_release_interface(handle_, interface_);
    libusb_close(handle_);
    handle_ = nullptr;
    interface_ = -1;
    packets_.clear();
    unread_ = filled_ = 0;
}

void UsbPort::TransferFailed(int result, unsigned char endpoint) {
    if (result == LIBUSB_ERROR_PIPE) {
        // The next exchange must not meet the halted endpoint; this one fails all the same.
        libusb_clear_halt(handle_, endpoint);
        Report("the USB scanner stalled; the endpoint was cleared and the transfer failed");
    }
}

bool UsbPort::ReadPackets(std::uint32_t wanted, std::uint32_t timeoutMs) {
    // Whole packets only: a device may send a full packet when fewer bytes are asked, which a
    // shorter request would lose as an overflow. No more than needed is asked, so that a reply
    // ending on a packet boundary completes the transfer without waiting for more.
    const std::uint32_t rounded = (wanted + packetSize_ - 1) / packetSize_ * packetSize_;
    const int length = static_cast<int>(std::min<std::size_t>(rounded, packets_.size()));
    int transferred = 0;
    const int result = libusb_bulk_transfer(handle_, inEndpoint_, packets_.data(), length, &transferred, timeoutMs);
    if (result != 0) {
        TransferFailed(result, inEndpoint_);
        return false;
    }
    unread_ = 0;
    filled_ = static_cast<std::size_t>(transferred);
    return true;
}

bool UsbPort::Read(void* buffer, std::uint32_t count) {
    if (count == 0) return true;
    if (handle_ == nullptr || buffer == nullptr) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    using Clock = std::chrono::steady_clock;
    // Short and zero-length packets end a transfer but not the read; only a time without any
    // byte arriving ends it.
    auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs());
    while (done < count) {
        if (unread_ == filled_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 || !ReadPackets(count - done, static_cast<std::uint32_t>(left))) return false;
            if (filled_ != 0) deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs());
            continue;
        }
        const std::size_t take = std::min<std::size_t>(filled_ - unread_, count - done);
        std::memcpy(out + done, packets_.data() + unread_, take);
        unread_ += take;
        done += static_cast<std::uint32_t>(take);
    }
    return true;
}

bool UsbPort::Write(const void* buffer, std::uint32_t count) {
    if (count == 0) return true;
    if (handle_ == nullptr || buffer == nullptr) return false;
    // libusb takes a mutable pointer for both directions; an OUT transfer only reads it.
    auto* bytes = const_cast<unsigned char*>(static_cast<const unsigned char*>(buffer));
    std::uint32_t done = 0;
    while (done < count) {
        const int length = static_cast<int>(std::min(count - done, kTransferBytes));
        int transferred = 0;
        const int result =
            libusb_bulk_transfer(handle_, outEndpoint_, bytes + done, length, &transferred, TimeoutMs());
        if (result != 0) {
            TransferFailed(result, outEndpoint_);
            return false;
        }
        if (transferred <= 0) return false;  // nothing moved: going on could loop for ever
        done += static_cast<std::uint32_t>(transferred);
    }
    return true;
}

}  // namespace tessport_usb
