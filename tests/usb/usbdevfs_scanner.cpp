#include "usbdevfs_scanner.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace tarnwick::usb_test {

namespace {

constexpr unsigned char kInEndpoint = 0x81;
constexpr std::pair<long, int> kDone{0, 0};

std::pair<long, int> Failed(int error) { return {-1, error}; }

usbdevfs_urb& UrbOf(UMockdevIoctlData* data) { return *reinterpret_cast<usbdevfs_urb*>(data->data); }

}  // namespace

UsbdevfsScanner::UsbdevfsScanner(std::unique_ptr<tessport_sim::Device> device, Framing framing, Faults faults)
    : handler_(umockdev_ioctl_base_new()), device_(std::move(device)), framing_(framing), faults_(faults) {
    g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(OnIoctl), this);
}

UsbdevfsScanner::~UsbdevfsScanner() {
    g_signal_handlers_disconnect_by_data(handler_, this);
    for (Urb& urb : urbs_) {
        g_object_unref(urb.buffer);
        g_object_unref(urb.urb);
    }
    g_object_unref(handler_);
}

std::uint32_t UsbdevfsScanner::ClearHaltRequests(unsigned char endpoint) {
    std::lock_guard lock(mutex_);
    return endpoint == kInEndpoint ? clearHaltIn_ : clearHaltOut_;
}

std::uint32_t UsbdevfsScanner::InTransfers() {
    std::lock_guard lock(mutex_);
    return inTransfers_;
}

std::uint32_t UsbdevfsScanner::OverflowedTransfers() {
    std::lock_guard lock(mutex_);
    return overflowed_;
}

std::uint32_t UsbdevfsScanner::DiscardedTransfers() {
    std::lock_guard lock(mutex_);
    return discarded_;
}

gboolean UsbdevfsScanner::OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    auto* scanner = static_cast<UsbdevfsScanner*>(self);
    std::pair<long, int> result;
    {
        std::lock_guard lock(scanner->mutex_);
        result = scanner->Handle(umockdev_ioctl_client_get_request(client), umockdev_ioctl_client_get_arg(client));
    }
    umockdev_ioctl_client_complete(client, result.first, result.second);
    return TRUE;
}

std::pair<long, int> UsbdevfsScanner::Handle(unsigned long request, UMockdevIoctlData* arg) {
    if (unplugged_) return Failed(ENODEV);
    switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(std::uint32_t), nullptr);
            if (caps == nullptr) return Failed(EFAULT);
            const std::uint32_t value =
                USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            std::memcpy(caps->data, &value, sizeof value);
            g_object_unref(caps);
            return kDone;
        }
        case USBDEVFS_GETDRIVER:
        case USBDEVFS_IOCTL: return Failed(ENODATA);  // no kernel driver is bound to detach
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_DISCONNECT_CLAIM: return device_->Open() ? kDone : Failed(EIO);
        case USBDEVFS_RELEASEINTERFACE:
            device_->Close();
            packets_.clear();
            return kDone;
        case USBDEVFS_CLEAR_HALT: {
            UMockdevIoctlData* endpoint = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), nullptr);
            if (endpoint == nullptr) return Failed(EFAULT);
            unsigned int address = 0;
            std::memcpy(&address, endpoint->data, sizeof address);
            g_object_unref(endpoint);
            if (address == kInEndpoint) {
                ++clearHaltIn_;
                inHalted_ = false;
            } else {
                ++clearHaltOut_;
            }
            return kDone;
        }
        case USBDEVFS_SUBMITURB: return Submit(arg);
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: return Reap(arg);
        case USBDEVFS_DISCARDURB: return Discard(arg);
        default:
            std::fprintf(stderr, "usbdevfs scanner: request 0x%lx not emulated\n", request);
            return Failed(ENOTTY);
    }
}

std::pair<long, int> UsbdevfsScanner::Submit(UMockdevIoctlData* arg) {
    Urb urb;
    urb.urb = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
    if (urb.urb == nullptr) return Failed(EFAULT);
    const usbdevfs_urb& request = UrbOf(urb.urb);
    if (request.type != USBDEVFS_URB_TYPE_BULK || request.buffer_length < 0) {
        g_object_unref(urb.urb);
        return Failed(EINVAL);
    }
    urb.endpoint = request.endpoint;
    urb.length = static_cast<std::uint32_t>(request.buffer_length);
    urb.buffer = umockdev_ioctl_data_resolve(urb.urb, offsetof(usbdevfs_urb, buffer), urb.length, nullptr);
    if (urb.buffer == nullptr) {
        g_object_unref(urb.urb);
        return Failed(EFAULT);
    }
    if ((urb.endpoint & 0x80) == 0) {
        ScannerWrites(urb.buffer->data, urb.length);
        urb.filled = urb.length;
        Finish(urb, 0);
        urbs_.push_back(urb);
        FillInTransfers();
        return kDone;
    }
    ++inTransfers_;
    const auto at = [&](std::uint32_t k) { return k != 0 && inTransfers_ >= k; };
    if (at(faults_.unplugAtIn)) {
        unplugged_ = true;
        g_object_unref(urb.buffer);
        g_object_unref(urb.urb);
        return Failed(ENODEV);
    }
    if (inTransfers_ == faults_.stallAtIn) {
        inHalted_ = true;
        packets_.clear();  // the scanner gave up on the reply
    }
    if (at(faults_.silentAtIn) && !silent_) {
        silent_ = true;
        packets_.clear();  // not even the reply in hand comes out
    }
    urbs_.push_back(urb);
    if (inHalted_) {
        Finish(urbs_.back(), -EPIPE);
    } else {
        FillInTransfers();
    }
    return kDone;
}

void UsbdevfsScanner::ScannerWrites(const std::uint8_t* bytes, std::uint32_t count) {
    // The scanner answers the latest request: what the host left unread is dropped.
    packets_.clear();
    device_->Write(bytes, count);
    std::vector<std::uint8_t> reply(device_->Pending());
    if (reply.empty() || !device_->Read(reply.data(), static_cast<std::uint32_t>(reply.size()))) return;
    if (!silent_) QueueReply(reply);
}

void UsbdevfsScanner::QueueReply(const std::vector<std::uint8_t>& reply) {
    const std::size_t transfer = framing_.transferBytes != 0 ? framing_.transferBytes : reply.size();
    for (std::size_t start = 0; start < reply.size(); start += transfer) {
        const std::size_t length = std::min(transfer, reply.size() - start);
        for (std::size_t p = 0; p < length; p += framing_.packetSize) {
            const auto first = reply.begin() + static_cast<std::ptrdiff_t>(start + p);
            packets_.emplace_back(first, first + static_cast<std::ptrdiff_t>(std::min<std::size_t>(framing_.packetSize, length - p)));
        }
        if (framing_.zeroLengthPacket && length % framing_.packetSize == 0) packets_.emplace_back();
    }
}

void UsbdevfsScanner::FillInTransfers() {
    for (Urb& urb : urbs_) {
        if (!urb.done && (urb.endpoint & 0x80) != 0) Fill(urb);
    }
}

void UsbdevfsScanner::Fill(Urb& urb) {
    while (!urb.done && !packets_.empty()) {
        const std::vector<std::uint8_t>& packet = packets_.front();
        const std::uint32_t room = urb.length - urb.filled;
        const auto size = static_cast<std::uint32_t>(packet.size());
        // The host controller takes whole packets: one larger than the room left is an overflow.
        const std::uint32_t taken = std::min(size, room);
        if (taken != 0) std::memcpy(urb.buffer->data + urb.filled, packet.data(), taken);  // a zero-length packet has no data
        urb.filled += taken;
        const bool shortPacket = size < framing_.packetSize;
        packets_.pop_front();
        if (size > room) {
            ++overflowed_;
            Finish(urb, -EOVERFLOW);
        } else if (shortPacket || urb.filled == urb.length) {
            Finish(urb, 0);
        }
    }
}

void UsbdevfsScanner::Finish(Urb& urb, int status) {
    urb.done = true;
    urb.status = status;
    usbdevfs_urb& reply = UrbOf(urb.urb);
    reply.status = status;
    reply.actual_length = static_cast<int>(urb.filled);
}

std::pair<long, int> UsbdevfsScanner::Reap(UMockdevIoctlData* arg) {
    const auto done = std::find_if(urbs_.begin(), urbs_.end(), [](const Urb& urb) { return urb.done; });
    if (done == urbs_.end()) return Failed(EAGAIN);
    UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
    if (slot == nullptr) return Failed(EFAULT);
    umockdev_ioctl_data_set_ptr(slot, 0, done->urb);
    g_object_unref(slot);
    g_object_unref(done->buffer);
    g_object_unref(done->urb);
    urbs_.erase(done);
    return kDone;
}

std::pair<long, int> UsbdevfsScanner::Discard(UMockdevIoctlData* arg) {
    gulong address = 0;
    std::memcpy(&address, arg->data, std::min<std::size_t>(sizeof address, static_cast<std::size_t>(arg->data_len)));
    for (Urb& urb : urbs_) {
        if (urb.urb->client_addr == address && !urb.done) {
            ++discarded_;
            Finish(urb, -ENOENT);
            return kDone;
        }
    }
    return Failed(EINVAL);
}

}  // namespace tarnwick::usb_test
