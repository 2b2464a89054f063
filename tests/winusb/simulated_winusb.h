// The simulated scanner behind the port's table of WinUSB and SetupAPI functions: devices
// listed by SetupAPI with the scanner interface, opened with CreateFile, their interfaces,
// alternate settings and pipes as WinUSB reports them. Writes to the scanner's OUT pipe go to
// the simulator's device model; its replies wait on the IN pipe cut into packets, and stay
// there until read, as a real device keeps them. The USB framing lives here, not in the model.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "device.h"
#include "winusb_api.h"

namespace tarnwick::winusb_test {

inline constexpr std::uint16_t kVendor = 0x1a2b;
inline constexpr std::uint16_t kProduct = 0x3c4d;
inline constexpr UCHAR kScannerIn = 0x81;
inline constexpr UCHAR kScannerOut = 0x02;

struct Endpoint {
    UCHAR address = 0;
    USBD_PIPE_TYPE type = UsbdPipeTypeBulk;
    // Writes to and reads from this endpoint reach the simulated scanner; others are another
    // function of the device (a printer swallows what it is sent).
    bool scanner = false;
};

struct AlternateSetting {
    UCHAR interfaceClass = 0xFF;
    std::vector<Endpoint> endpoints;
};

using Interface = std::vector<AlternateSetting>;  // the interface number is its index

// One vendor-specific interface with the scanner's bulk IN and OUT endpoints.
std::vector<Interface> ScannerOnly();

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
    std::uint32_t unplugAtIn = 0;  // the device is gone: every later call fails with unplugError
    DWORD unplugError = ERROR_BAD_COMMAND;
    std::uint32_t stallAtIn = 0;   // the IN pipe halts until the host resets it
    std::uint32_t silentAtIn = 0;  // the scanner stops sending anything
    bool accessDenied = false;     // CreateFile refuses the device (another program has it open)
};

struct Plug {
    std::string profile = "esc-b8";
    std::uint16_t vendor = kVendor;
    std::uint16_t product = kProduct;
    std::uint8_t hub = 1;
    std::uint8_t port = 2;
    Framing framing;
    Faults faults;
    std::vector<Interface> interfaces = ScannerOnly();
};

// What the host did to one plugged-in device.
struct DeviceCounters {
    std::uint32_t inTransfers = 0;
    std::uint32_t overflowedTransfers = 0;  // a packet larger than the room left in the transfer
    std::uint32_t timedOutTransfers = 0;
    std::uint32_t resetIn = 0;
    std::uint32_t resetOut = 0;
    std::uint32_t strayWrites = 0;  // bytes sent to an endpoint that is not the scanner's
    std::uint32_t openFiles = 0;    // CreateFile handles not closed yet
    ULONG inTimeoutMs = 0;          // PIPE_TRANSFER_TIMEOUT as last set on the IN pipe
    ULONG outTimeoutMs = 0;
    UCHAR alternateSetting = 0;     // of the interface the scanner endpoints are in
};

// The devices plugged into the simulated bus; one per process, as the function table is plain
// functions.
class SimulatedBus {
public:
    static SimulatedBus& Instance();

    // A freshly switched-on scanner; returns its index, or -1 when the profile is bad.
    int PlugIn(const Plug& plug);
    void Unplug(int device);
    // Every device gone.
    void Clear();
    const DeviceCounters& Counters(int device) const;
    // What the scanner has queued on the IN pipe that the host has not read.
    std::size_t QueuedBytes(int device) const;

    const tessport_winusb::WinUsbApi& Api() const;

    struct Device;
    struct InterfaceHandle {
        int device = -1;
        UCHAR interfaceNumber = 0;
        bool freed = false;
    };

    // Used by the table's functions.
    std::vector<std::unique_ptr<Device>> devices_;
    std::deque<InterfaceHandle> handles_;

private:
    SimulatedBus() = default;
};

}  // namespace tarnwick::winusb_test
