// The simulated scanner behind the kernel's usbdevfs interface, as umockdev lets a test present
// it: the usbdevfs requests libusb makes are answered here, OUT transfers are handed to the
// simulator's device model as writes, and what the model has to say comes back on the IN
// endpoint cut into packets. The USB framing lives here, not in the model.
#pragma once

#include <umockdev.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "device.h"

namespace tarnwick::usb_test {

// How the scanner cuts its replies into packets.
struct Framing {
    std::uint32_t packetSize = 512;  // 512 high speed, 64 full speed
    // Each reply is sent as transfers of at most this many bytes (0 = the whole reply in one),
    // so a reply can end in several short packets.
    std::uint32_t transferBytes = 0;
    // A transfer that fills its last packet is ended by a zero-length packet.
    bool zeroLengthPacket = false;
};

// Something that goes wrong from the k-th IN transfer on (counted from 1 since the scanner was
// plugged in; 0 = never).
struct Faults {
    std::uint32_t unplugAtIn = 0;  // the device is gone: every later request fails with ENODEV
    std::uint32_t stallAtIn = 0;   // the IN endpoint halts until the host clears it
    std::uint32_t silentAtIn = 0;  // the scanner stops sending anything
};

class UsbdevfsScanner {
public:
    UsbdevfsScanner(std::unique_ptr<tessport_sim::Device> device, Framing framing, Faults faults);
    ~UsbdevfsScanner();
    UsbdevfsScanner(const UsbdevfsScanner&) = delete;
    UsbdevfsScanner& operator=(const UsbdevfsScanner&) = delete;

    UMockdevIoctlBase* Handler() const { return handler_; }

    std::uint32_t ClearHaltRequests(unsigned char endpoint);
    std::uint32_t InTransfers();
    std::uint32_t OverflowedTransfers();
    std::uint32_t DiscardedTransfers();

private:
    struct Urb {
        UMockdevIoctlData* urb = nullptr;     // struct usbdevfs_urb in the client
        UMockdevIoctlData* buffer = nullptr;  // its data buffer
        unsigned char endpoint = 0;
        std::uint32_t length = 0;
        std::uint32_t filled = 0;
        int status = 0;
        bool done = false;
    };

    static gboolean OnIoctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self);
    // Result and errno of one request.
    std::pair<long, int> Handle(unsigned long request, UMockdevIoctlData* arg);
    std::pair<long, int> Submit(UMockdevIoctlData* arg);
    std::pair<long, int> Reap(UMockdevIoctlData* arg);
    std::pair<long, int> Discard(UMockdevIoctlData* arg);
    void ScannerWrites(const std::uint8_t* bytes, std::uint32_t count);
    void QueueReply(const std::vector<std::uint8_t>& reply);
    void FillInTransfers();
    void Fill(Urb& urb);
    void Finish(Urb& urb, int status);

    std::mutex mutex_;  // the handler runs on umockdev's worker thread, the checks on the test's
    UMockdevIoctlBase* handler_ = nullptr;
    std::unique_ptr<tessport_sim::Device> device_;
    Framing framing_;
    Faults faults_;
    std::deque<std::vector<std::uint8_t>> packets_;  // waiting on the IN endpoint
    std::deque<Urb> urbs_;                           // submitted, not yet reaped
    bool unplugged_ = false;
    bool silent_ = false;
    bool inHalted_ = false;
    std::uint32_t inTransfers_ = 0;
    std::uint32_t overflowed_ = 0;
    std::uint32_t discarded_ = 0;
    std::uint32_t clearHaltIn_ = 0;
    std::uint32_t clearHaltOut_ = 0;
};

}  // namespace tarnwick::usb_test
