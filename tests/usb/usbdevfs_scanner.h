// The simulated scanner behind the kernel's usbdevfs interface, as umockdev lets a test present
// it: the usbdevfs requests libusb makes are answered here, OUT transfers are handed to the
// simulator's device model as writes, and what the model has to say comes back on the IN
// endpoint cut into packets. The USB framing lives here, not in the model.
#pragma once

#include <umockdev.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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
    // A scanner of limited speed: one packet every this many microseconds while a transfer is
    // queued (0 = as fast as asked). Time without a queued transfer is lost, as a carriage stops.
    std::uint32_t packetIntervalUs = 0;
};

// One alternate setting of one interface of the device.
struct TestInterface {
    std::uint8_t number = 0;
    std::uint8_t alternate = 0;
    std::uint8_t interfaceClass = 0xFF;
    std::uint8_t in = 0x81;  // 0 = a setting without endpoints
    std::uint8_t out = 0x02;
    bool kernelDriver = false;  // a kernel driver (a printer's) is bound to this interface
    bool scanner = true;        // the scanner speaks here (the first such setting with endpoints)
};

// Something that goes wrong from the k-th IN transfer on (counted from 1 since the scanner was
// plugged in; 0 = never).
struct Faults {
    std::uint32_t unplugAtIn = 0;  // the device is gone: every later request fails with ENODEV
    std::uint32_t stallAtIn = 0;   // the IN endpoint halts until the host clears it
    std::uint32_t silentAtIn = 0;  // the scanner stops sending anything
    std::uint32_t ioErrorAtIn = 0;  // that transfer fails with a protocol error
    std::uint32_t babbleAtIn = 0;   // that transfer ends in an overflow (babble)
    int claimErrno = 0;             // claiming the interface fails with this error
};

class UsbdevfsScanner {
public:
    // The scanner speaks on the first setting marked so that has endpoints; what is written to
    // another interface's endpoint is counted, and nothing answers from there. `unreadOutput` is
    // what the previous program left unread on the IN endpoint.
    UsbdevfsScanner(std::unique_ptr<tessport_sim::Device> device, Framing framing, Faults faults,
                    std::vector<TestInterface> interfaces, const std::vector<std::uint8_t>& unreadOutput);
    ~UsbdevfsScanner();
    UsbdevfsScanner(const UsbdevfsScanner&) = delete;
    UsbdevfsScanner& operator=(const UsbdevfsScanner&) = delete;

    UMockdevIoctlBase* Handler() const { return handler_; }
    // Faults from now on, counted as the plug's are.
    void SetFaults(const Faults& faults);

    std::uint32_t ClearHaltRequests(unsigned char endpoint);
    std::uint32_t InTransfers();
    std::uint32_t OverflowedTransfers();
    std::uint32_t DiscardedTransfers();
    // IN transfers submitted and not yet ended.
    std::uint32_t QueuedInTransfers();
    // Bytes written to endpoints that are not the scanner's.
    std::uint32_t ForeignBytes();
    // Interfaces whose kernel driver was detached by a claim.
    std::uint32_t DetachedDrivers();
    std::set<std::uint8_t> ClaimedInterfaces();
    // The alternate setting selected on an interface.
    std::uint8_t AlternateSetting(std::uint8_t interfaceNumber);
    // Bytes the scanner holds that no transfer has taken yet.
    std::size_t PendingBytes();
    // How often an IN transfer ended while the scanner had more to send and no other IN transfer
    // was queued, and the time it then waited for the next one: what a scanner without a large
    // buffer stops its carriage for.
    std::uint32_t WaitsWithoutTransfer();
    std::chrono::steady_clock::duration WaitedWithoutTransfer();
    // The most IN transfers the host had submitted and not yet reaped at once since the last call
    // (which starts the count again): how far ahead of the scanner the host reads, whatever the
    // timing of either side.
    std::uint32_t TakeMostInTransfersOutstanding();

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
    std::pair<long, int> Claim(unsigned int interfaceNumber);
    // Whether the endpoint belongs to the selected setting of a claimed interface.
    bool Usable(unsigned char endpoint) const;
    const TestInterface* Driven(std::uint8_t interfaceNumber) const;
    void ScannerWrites(const std::uint8_t* bytes, std::uint32_t count);
    void QueueReply(const std::vector<std::uint8_t>& reply);
    void FillInTransfers();
    void Fill(Urb& urb);
    void Finish(Urb& urb, int status);
    bool InTransferQueued() const;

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
    std::vector<TestInterface> interfaces_;
    TestInterface scanner_;
    std::set<std::uint8_t> claimed_;
    std::map<std::uint8_t, std::uint8_t> alternates_;
    std::set<std::uint8_t> driverBound_;
    std::chrono::steady_clock::time_point nextPacketAt_{};
    // Since when the scanner has been waiting with data and no IN transfer (none: not waiting).
    std::optional<std::chrono::steady_clock::time_point> waitingSince_;
    std::uint32_t waits_ = 0;
    std::chrono::steady_clock::duration waited_{};
    std::uint32_t inTransfers_ = 0;
    std::uint32_t mostInOutstanding_ = 0;
    std::uint32_t overflowed_ = 0;
    std::uint32_t discarded_ = 0;
    std::uint32_t foreignBytes_ = 0;
    std::uint32_t detachedDrivers_ = 0;
    std::map<unsigned char, std::uint32_t> clearHalts_;
};

}  // namespace tarnwick::usb_test
