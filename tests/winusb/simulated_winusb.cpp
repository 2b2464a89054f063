/*
 * Stands in for SetupAPI, the file calls and WinUSB with functions of the same shape, collected in
 * one table that code under test calls instead of Windows. A test plugs in a device, and the code
 * then lists it, opens its path, initializes an interface handle and transfers data. Writes go to
 * a scanner model whose reply is cut into USB packets and queued; reads take packets from that
 * queue and apply the planned faults. All of this lives in one process-wide bus, where devices are
 * marked unplugged but not removed, so indexes and old handles can still be checked.
 */
#include "simulated_winusb.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>

#include "port_session.h"

namespace tarnwick::winusb_test {

// What the bus keeps for one plugged-in scanner. It belongs to the device and not to a handle, so
// the queue, the halt and the alternate settings outlast closing and reopening.
struct SimulatedBus::Device {
    Plug plug;
    std::unique_ptr<tessport_sim::Device> model;
    // An empty element is a zero-length packet, which ends a transfer just as a short one does.
    std::deque<std::vector<std::uint8_t>> packets;  // waiting on the IN pipe
    std::vector<UCHAR> currentSetting;              // per usbInterface
    bool unplugged = false;
    // Once set it stays set: later replies are taken from the model and dropped.
    bool silent = false;
    // Reads on the scanner's IN pipe fail while this is set; ResetPipe on an IN pipe clears it.
    bool inHalted = false;
    DeviceCounters counters;
};

namespace {

// What a file handle points to. A closed entry is kept and marked, so that closing it twice or
// using it afterwards is reported as an invalid handle.
struct File {
    int device = -1;
    bool overlapped = false;
    bool closed = false;
};

// What SetupDiGetClassDevs listed: the devices present then.
struct DeviceSet {
    std::vector<int> devices;
};

// Handles the table gives out; their addresses stay valid for the process.
std::deque<File> files;
// A deque is used because push_back does not move existing elements, while a vector could leave
// earlier handles dangling.
std::deque<DeviceSet> sets;

SimulatedBus& Bus() { return SimulatedBus::Instance(); }

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The device's index is written after "#sim", so index 2 gives "#sim2#" and CreateFile can find
// the device again from the path alone.
std::wstring PathOf(int index) {
    const SimulatedBus::Device& device = *Bus().devices_[static_cast<std::size_t>(index)];
    wchar_t path[160];
    std::swprintf(path, sizeof path / sizeof path[0],
                  L"\\\\?\\usb#vid_%04x&pid_%04x#sim%d#{5d3b6a1e-8c2f-4e61-9a47-2f0c1b7d9e35}", device.plug.vendor,
                  device.plug.product, index);
    return path;
}

// Null covers both an index that was never given out and a device that has been unplugged.
SimulatedBus::Device* LiveDevice(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= Bus().devices_.size()) return nullptr;
    SimulatedBus::Device* device = Bus().devices_[static_cast<std::size_t>(index)].get();
    return device->unplugged ? nullptr : device;
}

// The device of an interface handle; null (last error set) when the handle is bad or the
// device is gone.
SimulatedBus::Device* DeviceOf(WINUSB_INTERFACE_HANDLE handle) {
    auto* usbInterface = static_cast<SimulatedBus::InterfaceHandle*>(handle);
    if (usbInterface == nullptr || usbInterface->freed) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Freed handles were turned away above, so what remains is a good handle whose device may have
    // gone. The error for that case is chosen by the plug, since the code under test may have to
    // cope with different ones.
    SimulatedBus::Device* device = Bus().devices_[static_cast<std::size_t>(usbInterface->device)].get();
    if (device->unplugged) {
        SetLastError(device->plug.faults.unplugError);
        return nullptr;
    }
    return device;
}

// The endpoint `pipe` in the current alternate setting of the handle's interface.
const Endpoint* PipeOf(SimulatedBus::Device& device, WINUSB_INTERFACE_HANDLE handle, UCHAR pipe) {
    // The handle is not checked here; callers pass it through DeviceOf first. An endpoint that
    // exists only in another alternate setting is not found.
    const UCHAR number = static_cast<SimulatedBus::InterfaceHandle*>(handle)->interfaceNumber;
    const AlternateSetting& setting = device.plug.interfaces[number][device.currentSetting[number]];
    for (const Endpoint& endpoint : setting.endpoints) {
        if (endpoint.address == pipe) return &endpoint;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// Splits a reply into transfers and each transfer into packets. With 512-byte packets, a reply of
// 1000 bytes in one transfer becomes 512 and 488; with transferBytes at 600 it becomes 512 and 88,
// then 400. packetSize must be above zero, or the inner loop would not advance.
void QueueReply(SimulatedBus::Device& device, const std::vector<std::uint8_t>& reply) {
    const Framing& framing = device.plug.framing;
    const std::size_t transfer = framing.transferBytes != 0 ? framing.transferBytes : reply.size();
    for (std::size_t start = 0; start < reply.size(); start += transfer) {
        const std::size_t length = std::min(transfer, reply.size() - start);
        for (std::size_t p = 0; p < length; p += framing.packetSize) {
            const auto first = reply.begin() + static_cast<std::ptrdiff_t>(start + p);
            device.packets.emplace_back(first, first + static_cast<std::ptrdiff_t>(
                                                           std::min<std::size_t>(framing.packetSize, length - p)));
        }
        // A transfer of 1024 bytes ends on a full packet, so the reader cannot tell that it is
        // over. The empty packet marks the end when the plug asks for one.
        if (framing.zeroLengthPacket && length % framing.packetSize == 0) device.packets.emplace_back();
    }
}

// The set is a snapshot: a device plugged in later is not in it, and one unplugged later still is.
// Another GUID or missing flag gives an empty set, not a failure.
HDEVINFO WINAPI GetClassDevs(const GUID* guid, PCWSTR, HWND, DWORD flags) {
    DeviceSet set;
    if (guid != nullptr && IsEqualGUID(*guid, tessport_winusb::kScannerInterfaceGuid) &&
        (flags & DIGCF_DEVICEINTERFACE) != 0) {
        for (std::size_t i = 0; i < Bus().devices_.size(); ++i) {
            if (!Bus().devices_[i]->unplugged) set.devices.push_back(static_cast<int>(i));
        }
    }
    sets.push_back(set);
    return &sets.back();
}

BOOL WINAPI EnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA, const GUID* guid, DWORD index,
                                 PSP_DEVICE_INTERFACE_DATA data) {
    const auto* set = static_cast<const DeviceSet*>(handle);
    if (data == nullptr || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
    // Callers count up from 0 until this error, so it marks the normal end of the list.
    if (index >= set->devices.size()) return Fail(ERROR_NO_MORE_ITEMS);
    data->InterfaceClassGuid = *guid;
    data->Flags = SPINT_ACTIVE;
    // Carries the device's index to GetDeviceInterfaceDetail, which has no other link to the
    // device.
    data->Reserved = static_cast<ULONG_PTR>(set->devices[index]);
    return TRUE;
}

BOOL WINAPI GetDeviceInterfaceDetail(HDEVINFO, PSP_DEVICE_INTERFACE_DATA data, PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail,
                                     DWORD size, PDWORD required, PSP_DEVINFO_DATA device) {
    const int index = static_cast<int>(data->Reserved);
    const std::wstring path = PathOf(index);
    const DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                            (path.size() + 1) * sizeof(wchar_t));
    // Set before the size check, so a first call without a buffer fails but still learns how much
    // to allocate.
    if (required != nullptr) *required = needed;
    if (detail == nullptr || size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    // cbSize is the fixed part's size, not the buffer's: a classic mistake that Windows refuses.
    if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return Fail(ERROR_INVALID_USER_BUFFER);
    std::wmemcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    if (device != nullptr) {
        if (device->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
        // Passes the index on once more, for GetDeviceRegistryProperty.
        device->Reserved = static_cast<ULONG_PTR>(index);
    }
    return TRUE;
}

BOOL WINAPI GetDeviceRegistryProperty(HDEVINFO, PSP_DEVINFO_DATA data, DWORD property, PDWORD type, PBYTE buffer,
                                      DWORD size, PDWORD required) {
    if (property != SPDRP_LOCATION_INFORMATION) return Fail(ERROR_INVALID_DATA);
    const Plug& plug = Bus().devices_[data->Reserved]->plug;
    wchar_t text[32];
    // Port 3 on hub 1 reads "Port_#0003.Hub_#0001": 20 characters, or 42 bytes with the
    // terminator.
    std::swprintf(text, 32, L"Port_#%04u.Hub_#%04u", static_cast<unsigned>(plug.port), static_cast<unsigned>(plug.hub));
    const DWORD bytes = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    if (required != nullptr) *required = bytes;
    if (buffer == nullptr || size < bytes) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(buffer, text, bytes);
    if (type != nullptr) *type = REG_SZ;
    return TRUE;
}

// The entry itself stays in the table, so the handle's address is not reused for a later set.
BOOL WINAPI DestroyDeviceInfoList(HDEVINFO handle) {
    static_cast<DeviceSet*>(handle)->devices.clear();
    return TRUE;
}

HANDLE WINAPI CreateFile(LPCWSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD flags, HANDLE) {
    const std::wstring_view path(name);
    const std::size_t at = path.find(L"#sim");
    // Adding 4 skips "#sim", and the number ends at the next '#'. A path without the marker and
    // one naming a vanished device both come out as file not found.
    SimulatedBus::Device* device = at == std::wstring_view::npos ? nullptr : LiveDevice(std::wcstol(name + at + 4, nullptr, 10));
    if (device == nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // WinUSB lets one handle at a time open the device.
    if (device->plug.faults.accessDenied || device->counters.openFiles > 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    ++device->counters.openFiles;
    // The overlapped flag is remembered because the check on it comes later, in Initialize.
    files.push_back({static_cast<int>(std::wcstol(name + at + 4, nullptr, 10)), (flags & FILE_FLAG_OVERLAPPED) != 0});
    return &files.back();
}

BOOL WINAPI CloseHandle(HANDLE handle) {
    auto* file = static_cast<File*>(handle);
    if (file == nullptr || file->closed) return Fail(ERROR_INVALID_HANDLE);
    file->closed = true;
    // Goes to the device directly without asking whether it is plugged in, so a handle can be
    // closed after an unplug and the open count still returns to zero.
    --Bus().devices_[static_cast<std::size_t>(file->device)]->counters.openFiles;
    return TRUE;
}

BOOL WINAPI Initialize(HANDLE handle, PWINUSB_INTERFACE_HANDLE out) {
    auto* file = static_cast<File*>(handle);
    if (file == nullptr || file->closed) return Fail(ERROR_INVALID_HANDLE);
    // WinUSB works only on a handle opened for overlapped I/O.
    if (!file->overlapped) return Fail(ERROR_INVALID_PARAMETER);
    SimulatedBus::Device* device = LiveDevice(file->device);
    // The device may have been unplugged between opening the file and this call.
    if (device == nullptr) return Fail(ERROR_BAD_COMMAND);
    // The first handle stands for interface 0; the others come from GetAssociatedInterface.
    Bus().handles_.push_back({file->device, 0, false});
    *out = &Bus().handles_.back();
    return TRUE;
}

// Does not go through DeviceOf, so a handle can still be freed after its device is gone. A second
// free is refused.
BOOL WINAPI Free(WINUSB_INTERFACE_HANDLE handle) {
    auto* usbInterface = static_cast<SimulatedBus::InterfaceHandle*>(handle);
    if (usbInterface == nullptr || usbInterface->freed) return Fail(ERROR_INVALID_HANDLE);
    usbInterface->freed = true;
    return TRUE;
}

BOOL WINAPI GetAssociatedInterface(WINUSB_INTERFACE_HANDLE handle, UCHAR index, PWINUSB_INTERFACE_HANDLE out) {
    SimulatedBus::Device* device = DeviceOf(handle);
    if (device == nullptr) return FALSE;
    const auto* first = static_cast<SimulatedBus::InterfaceHandle*>(handle);
    // The index counts from the interface after the handle's own: from interface 0, index 0 is
    // interface 1 and index 1 is interface 2.
    const std::size_t number = first->interfaceNumber + 1u + index;
    if (number >= device->plug.interfaces.size()) return Fail(ERROR_NO_MORE_ITEMS);
    Bus().handles_.push_back({first->device, static_cast<UCHAR>(number), false});
    *out = &Bus().handles_.back();
    return TRUE;
}

BOOL WINAPI QueryInterfaceSettings(WINUSB_INTERFACE_HANDLE handle, UCHAR setting, PUSB_INTERFACE_DESCRIPTOR out) {
    SimulatedBus::Device* device = DeviceOf(handle);
    if (device == nullptr) return FALSE;
    const UCHAR number = static_cast<SimulatedBus::InterfaceHandle*>(handle)->interfaceNumber;
    const Interface& usbInterface = device->plug.interfaces[number];
    // Lets a caller count settings upwards until the call fails, in the same way as the
    // enumeration above.
    if (setting >= usbInterface.size()) return Fail(ERROR_NO_MORE_ITEMS);
    *out = USB_INTERFACE_DESCRIPTOR{};
    out->bLength = sizeof(USB_INTERFACE_DESCRIPTOR);
    out->bDescriptorType = USB_INTERFACE_DESCRIPTOR_TYPE;
    out->bInterfaceNumber = number;
    out->bAlternateSetting = setting;
    out->bNumEndpoints = static_cast<UCHAR>(usbInterface[setting].endpoints.size());
    out->bInterfaceClass = usbInterface[setting].interfaceClass;
    return TRUE;
}

BOOL WINAPI QueryPipe(WINUSB_INTERFACE_HANDLE handle, UCHAR setting, UCHAR index, PWINUSB_PIPE_INFORMATION out) {
    SimulatedBus::Device* device = DeviceOf(handle);
    if (device == nullptr) return FALSE;
    const UCHAR number = static_cast<SimulatedBus::InterfaceHandle*>(handle)->interfaceNumber;
    const Interface& usbInterface = device->plug.interfaces[number];
    // Looks in the setting that was asked about, which need not be the current one, so pipes can
    // be examined before a setting is selected.
    if (setting >= usbInterface.size() || index >= usbInterface[setting].endpoints.size()) return Fail(ERROR_NO_MORE_ITEMS);
    const Endpoint& endpoint = usbInterface[setting].endpoints[index];
    out->PipeType = endpoint.type;
    out->PipeId = endpoint.address;
    out->MaximumPacketSize = static_cast<USHORT>(device->plug.framing.packetSize);
    out->Interval = 0;
    return TRUE;
}

BOOL WINAPI SetCurrentAlternateSetting(WINUSB_INTERFACE_HANDLE handle, UCHAR setting) {
    SimulatedBus::Device* device = DeviceOf(handle);
    if (device == nullptr) return FALSE;
    const UCHAR number = static_cast<SimulatedBus::InterfaceHandle*>(handle)->interfaceNumber;
    if (setting >= device->plug.interfaces[number].size()) return Fail(ERROR_INVALID_PARAMETER);
    // From here on PipeOf searches this setting, so pipes found only in the previous one are
    // refused.
    device->currentSetting[number] = setting;
    device->counters.alternateSetting = setting;
    return TRUE;
}

BOOL WINAPI SetPipePolicy(WINUSB_INTERFACE_HANDLE handle, UCHAR pipe, ULONG policy, ULONG size, PVOID value) {
    SimulatedBus::Device* device = DeviceOf(handle);
    if (device == nullptr) return FALSE;
    const Endpoint* endpoint = PipeOf(*device, handle, pipe);
    if (endpoint == nullptr) return FALSE;
    // The timeout is recorded for tests to inspect and is not waited out: reads that would time
    // out fail at once. Other policies are accepted without effect. Bit 0x80 of the address marks
    // the IN direction.
    if (policy == PIPE_TRANSFER_TIMEOUT) {
        if (size != sizeof(ULONG)) return Fail(ERROR_INVALID_PARAMETER);
        ULONG& timeout = (pipe & 0x80) != 0 ? device->counters.inTimeoutMs : device->counters.outTimeoutMs;
        timeout = *static_cast<const ULONG*>(value);
    }
    return TRUE;
}

BOOL WINAPI ReadPipe(WINUSB_INTERFACE_HANDLE handle, UCHAR pipe, PUCHAR buffer, ULONG length, PULONG transferred,
                     LPOVERLAPPED) {
    SimulatedBus::Device* device = DeviceOf(handle);
    if (device == nullptr) return FALSE;
    const Endpoint* endpoint = PipeOf(*device, handle, pipe);
    if (endpoint == nullptr || (pipe & 0x80) == 0) return Fail(ERROR_INVALID_PARAMETER);
    *transferred = 0;
    // An IN pipe that is not the scanner's has no data behind it, so reading it times out. It does
    // not count towards the transfers that trigger faults.
    if (!endpoint->scanner) {
        ++device->counters.timedOutTransfers;
        return Fail(ERROR_SEM_TIMEOUT);
    }
    DeviceCounters& counters = device->counters;
    const Faults& faults = device->plug.faults;
    ++counters.inTransfers;
    // True from the k-th read onwards, counting from 1 because the counter was raised just above.
    // Zero means the fault is not planned.
    const auto at = [&](std::uint32_t k) { return k != 0 && counters.inTransfers >= k; };
    if (at(faults.unplugAtIn)) {
        device->unplugged = true;
        return Fail(faults.unplugError);
    }
    // Compared for equality, unlike the other faults, so the stall happens once and reads work
    // again after the pipe is reset.
    if (counters.inTransfers == faults.stallAtIn) {
        device->inHalted = true;
        device->packets.clear();  // the scanner gave up on the reply
    }
    if (at(faults.silentAtIn) && !device->silent) {
        device->silent = true;
        device->packets.clear();  // not even the reply in hand comes out
    }
    if (device->inHalted) return Fail(ERROR_GEN_FAILURE);
    const std::uint32_t packetSize = device->plug.framing.packetSize;
    ULONG filled = 0;
    // A transfer ends at a short packet or when the buffer is full. With 512-byte packets and room
    // for 1024, packets of 512 and 488 return 1000 bytes. With room for 512, the first packet
    // fills the buffer and the second waits for the next read. A zero-length packet left waiting
    // makes that read succeed with 0 bytes.
    while (!device->packets.empty()) {
        const std::vector<std::uint8_t>& packet = device->packets.front();
        // A packet is not split across transfers: with room for 300, a 512-byte packet is lost and
        // the read fails. Bytes copied from earlier packets are not reported, since the count is
        // still 0.
        if (packet.size() > length - filled) {
            // Babble: the device sent more than the transfer had room for.
            ++counters.overflowedTransfers;
            device->packets.pop_front();
            return Fail(ERROR_GEN_FAILURE);
        }
        std::memcpy(buffer + filled, packet.data(), packet.size());
        filled += static_cast<ULONG>(packet.size());
        // Worked out before pop_front, which destroys the packet that the reference names.
        const bool shortPacket = packet.size() < packetSize;
        device->packets.pop_front();
        if (shortPacket || filled == length) {
            *transferred = filled;
            return TRUE;
        }
    }
    // The transfer waits for more than the scanner sends: when its time is up, what arrived is
    // lost with it.
    ++counters.timedOutTransfers;
    return Fail(ERROR_SEM_TIMEOUT);
}

BOOL WINAPI WritePipe(WINUSB_INTERFACE_HANDLE handle, UCHAR pipe, PUCHAR buffer, ULONG length, PULONG transferred,
                      LPOVERLAPPED) {
    SimulatedBus::Device* device = DeviceOf(handle);
    if (device == nullptr) return FALSE;
    const Endpoint* endpoint = PipeOf(*device, handle, pipe);
    if (endpoint == nullptr || (pipe & 0x80) != 0) return Fail(ERROR_INVALID_PARAMETER);
    *transferred = length;
    if (!endpoint->scanner) {
        // Counts bytes that reached a pipe other than the scanner's, so a test can notice code
        // that picked the wrong one.
        device->counters.strayWrites += length;
        return TRUE;
    }
    if (!device->model->Write(buffer, length)) return Fail(ERROR_GEN_FAILURE);
    std::vector<std::uint8_t> reply(device->model->Pending());
    // The reply is read before the silent flag is looked at, so a silent scanner's replies are
    // still drained from the model and do not pile up.
    if (!reply.empty() && device->model->Read(reply.data(), static_cast<std::uint32_t>(reply.size())) &&
        !device->silent) {
        QueueReply(*device, reply);
    }
    return TRUE;
}

BOOL WINAPI ResetPipe(WINUSB_INTERFACE_HANDLE handle, UCHAR pipe) {
    SimulatedBus::Device* device = DeviceOf(handle);
    if (device == nullptr) return FALSE;
    if (PipeOf(*device, handle, pipe) == nullptr) return FALSE;
    if ((pipe & 0x80) != 0) {
        // Only the halt is lifted. Packets still queued stay there, and a silent scanner remains
        // silent.
        device->inHalted = false;
        ++device->counters.resetIn;
    } else {
        ++device->counters.resetOut;
    }
    return TRUE;
}

// The entries are matched by position, so their order must follow the members of WinUsbApi.
const tessport_winusb::WinUsbApi kApi{
    GetClassDevs,     EnumDeviceInterfaces,   GetDeviceInterfaceDetail, GetDeviceRegistryProperty,
    DestroyDeviceInfoList, CreateFile,        CloseHandle,              Initialize,
    Free,             GetAssociatedInterface, QueryInterfaceSettings,   QueryPipe,
    SetCurrentAlternateSetting, SetPipePolicy, ReadPipe,                WritePipe,
    ResetPipe,
};

}  // namespace

// The simplest layout: one vendor-specific interface (class 0xFF) with one setting and the
// scanner's two bulk pipes.
std::vector<Interface> ScannerOnly() {
    return {{AlternateSetting{0xFF, {{kScannerIn, UsbdPipeTypeBulk, true}, {kScannerOut, UsbdPipeTypeBulk, true}}}}};
}

SimulatedBus& SimulatedBus::Instance() {
    static SimulatedBus bus;
    return bus;
}

// Returns the index used by the other methods, or -1 when the model cannot be made or opened. The
// device is added last, so a failed attempt takes up no index. Every interface starts in setting
// 0.
int SimulatedBus::PlugIn(const Plug& plug) {
    auto device = std::make_unique<Device>();
    std::string error;
    device->model = tessport_sim::MakeDevice(plug.profile, error);
    if (!device->model || !device->model->Open()) return -1;
    device->plug = plug;
    device->currentSetting.assign(plug.interfaces.size(), 0);
    devices_.push_back(std::move(device));
    return static_cast<int>(devices_.size() - 1);
}

void SimulatedBus::Unplug(int device) { devices_[static_cast<std::size_t>(device)]->unplugged = true; }

void SimulatedBus::Clear() {
    // Marked and not erased, because file and interface handles hold indexes into this list.
    // Counters stay readable, and the next device gets a new index.
    for (auto& device : devices_) device->unplugged = true;
}

const DeviceCounters& SimulatedBus::Counters(int device) const {
    return devices_[static_cast<std::size_t>(device)]->counters;
}

std::size_t SimulatedBus::QueuedBytes(int device) const {
    std::size_t bytes = 0;
    // Zero-length packets add nothing, so a result of 0 does not prove that the queue is empty.
    for (const auto& packet : devices_[static_cast<std::size_t>(device)]->packets) bytes += packet.size();
    return bytes;
}

const tessport_winusb::WinUsbApi& SimulatedBus::Api() const { return kApi; }

}  // namespace tarnwick::winusb_test
