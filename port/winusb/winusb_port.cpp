#include "winusb_port.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "winusb_config.h"

namespace tessport_winusb {

namespace {

// Large transfers keep a fast scanner streaming; a multiple of every packet size.
constexpr std::uint32_t kTransferBytes = 64 * 1024;
// What the IN pipe still holds at open comes at once; a scanner with nothing to say is silent.
constexpr std::uint32_t kDrainTimeoutMs = 100;

void Report(const std::string& message) { std::fprintf(stderr, "tessport (usb): %s\n", message.c_str()); }

// Messages about the set-up once per process: the port runs inside somebody else's program,
// which may ask again and again.
void ReportOnce(const std::string& message) {
    static std::set<std::string> reported;
    if (reported.insert(message).second) Report(message);
}

std::string IdText(std::uint16_t vendor, std::uint16_t product) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", vendor, product);
    return text;
}

std::string PlaceText(const PresentDevice& device) {
    return IdText(device.vendor, device.product) + " at port " + std::to_string(device.port) + " of hub " +
           std::to_string(device.hub);
}

bool Matches(const tessport_usb::UsbConfig& config, const PresentDevice& device, const tessport_usb::UsbId& id) {
    if (device.vendor != id.vendor || device.product != id.product) return false;
    if (config.bus && device.hub != *config.bus) return false;
    if (config.address && device.port != *config.address) return false;
    return true;
}

// Windows' word for a device that is gone, whichever call noticed it.
bool Unplugged(DWORD error) {
    return error == ERROR_BAD_COMMAND || error == ERROR_DEVICE_NOT_CONNECTED ||
           error == ERROR_FILE_NOT_FOUND || error == ERROR_DEV_NOT_EXIST;
}

// Every alternate setting of one interface, as the choice of interface sees it.
void AddSettings(const WinUsbApi& api, WINUSB_INTERFACE_HANDLE handle, std::vector<InterfaceSetting>& settings) {
    for (UCHAR alternate = 0;; ++alternate) {
        USB_INTERFACE_DESCRIPTOR descriptor{};
        if (!api.QueryInterfaceSettings(handle, alternate, &descriptor)) return;
        InterfaceSetting setting;
        setting.interfaceNumber = descriptor.bInterfaceNumber;
        setting.alternateSetting = descriptor.bAlternateSetting;
        setting.interfaceClass = descriptor.bInterfaceClass;
        for (UCHAR index = 0; index < descriptor.bNumEndpoints; ++index) {
            WINUSB_PIPE_INFORMATION pipe{};
            if (!api.QueryPipe(handle, alternate, index, &pipe)) continue;
            setting.endpoints.push_back({pipe.PipeId, pipe.PipeType == UsbdPipeTypeBulk, pipe.MaximumPacketSize});
        }
        settings.push_back(std::move(setting));
        if (alternate == 0xFF) return;
    }
}

}  // namespace

void WinUsbPort::UseApi(const WinUsbApi& api) {
    Close();
    api_ = &api;
}

void WinUsbPort::Init() {
    Close();
    config_ = LoadWindowsConfig();
    for (const std::string& problem : config_.problems) ReportOnce(problem);
    started_ = true;
}

std::vector<PresentDevice> WinUsbPort::PresentDevices() {
    const std::vector<PresentDevice> all = ListScannerInterfaces(*api_);
    std::vector<PresentDevice> present;
    for (const tessport_usb::UsbId& id : config_.ids) {
        const std::size_t first = present.size();
        for (const PresentDevice& device : all) {
            if (Matches(config_, device, id)) present.push_back(device);
        }
        std::sort(present.begin() + static_cast<std::ptrdiff_t>(first), present.end(),
                  [](const PresentDevice& a, const PresentDevice& b) {
                      return std::pair(a.hub, a.port) < std::pair(b.hub, b.port);
                  });
    }
    return present;
}

std::optional<PresentDevice> WinUsbPort::FindDevice() {
    accessDenied_ = false;
    if (config_.ids.empty()) {
        ReportOnce("no USB scanner configured: set TESSPORT_USB=VVVV:PPPP or write \"usb 0xVVVV 0xPPPP\" into "
                   "tessport.conf beside tessport.dll");
        return std::nullopt;
    }
    // The first configured model that is present; of several alike, the lowest hub and port.
    const std::vector<PresentDevice> present = PresentDevices();
    if (present.empty()) return std::nullopt;
    return present.front();
}

std::vector<std::string> WinUsbPort::PresentSelectors() {
    std::vector<std::string> selectors;
    for (const PresentDevice& device : PresentDevices()) {
        selectors.push_back(IdText(device.vendor, device.product) + "@" + std::to_string(device.hub) + ":" +
                            std::to_string(device.port));
    }
    return selectors;
}

bool WinUsbPort::Claim(const PresentDevice& device, Claimed& claimed) {
    claimed.place = PlaceText(device);
    // WinUSB needs a handle opened for overlapped I/O, even for synchronous transfers.
    claimed.file = api_->CreateFile(device.path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (claimed.file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        accessDenied_ = error == ERROR_ACCESS_DENIED;
        if (accessDenied_) {
            ReportOnce("access denied to the USB scanner " + claimed.place +
                       ": another program has it open, or this user may not open it");
        } else if (!Unplugged(error)) {
            ReportOnce("the USB scanner " + claimed.place + " cannot be opened (Windows error " +
                       std::to_string(error) + ")");
        }
        return false;
    }
    if (!api_->Initialize(claimed.file, &claimed.first)) {
        claimed.first = nullptr;
        ReportOnce("WinUSB does not drive the USB scanner " + claimed.place + " (Windows error " +
                   std::to_string(GetLastError()) + "): install tessport.inf for it");
        return false;
    }
    // The first interface, then the others WinUSB holds for the same device.
    std::vector<WINUSB_INTERFACE_HANDLE> handles{claimed.first};
    std::vector<InterfaceSetting> settings;
    std::vector<std::size_t> handleOf;  // per setting, its interface's index in handles
    AddSettings(*api_, claimed.first, settings);
    handleOf.resize(settings.size(), 0);
    for (UCHAR index = 0; index < 0xFF; ++index) {
        WINUSB_INTERFACE_HANDLE associated = nullptr;
        if (!api_->GetAssociatedInterface(claimed.first, index, &associated)) break;
        handles.push_back(associated);
        AddSettings(*api_, associated, settings);
        handleOf.resize(settings.size(), handles.size() - 1);
    }
    const std::optional<std::size_t> chosen = ChooseScannerSetting(settings, std::nullopt);
    // Only the scanner's interface is kept besides the first, which owns the device.
    const std::size_t scannerHandle = chosen ? handleOf[*chosen] : 0;
    for (std::size_t i = 1; i < handles.size(); ++i) {
        if (i == scannerHandle) {
            claimed.associated = handles[i];
        } else {
            api_->Free(handles[i]);
        }
    }
    if (!chosen) {
        ReportOnce("the USB device " + claimed.place + " has no scanner interface with bulk IN and OUT endpoints");
        return false;
    }
    const InterfaceSetting& setting = settings[*chosen];
    claimed.scanner = claimed.associated != nullptr ? claimed.associated : claimed.first;
    if (!api_->SetCurrentAlternateSetting(claimed.scanner, setting.alternateSetting)) {
        ReportOnce("the USB scanner " + claimed.place + " refused its alternate setting " +
                   std::to_string(setting.alternateSetting) + " (Windows error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    const ScannerPipes pipes = PipesOf(setting);
    claimed.in = pipes.in;
    claimed.out = pipes.out;
    claimed.packetSize = pipes.inPacketSize;
    return true;
}

void WinUsbPort::Release(Claimed& claimed) {
    if (claimed.associated != nullptr) api_->Free(claimed.associated);
    if (claimed.first != nullptr) api_->Free(claimed.first);
    if (claimed.file != INVALID_HANDLE_VALUE) api_->CloseHandle(claimed.file);
    claimed = Claimed{};
}

bool WinUsbPort::IsReady() {
    if (open_) return true;
    const std::optional<PresentDevice> device = FindDevice();
    if (!device) return false;
    Claimed probe;
    const bool claimed = Claim(*device, probe);
    Release(probe);
    return claimed;
}

bool WinUsbPort::SetTimeout(UCHAR pipe, std::uint32_t milliseconds) {
    ULONG value = milliseconds;
    return api_->SetPipePolicy(port_.scanner, pipe, PIPE_TRANSFER_TIMEOUT, sizeof value, &value) != FALSE;
}

void WinUsbPort::StartPipes() {
    api_->ResetPipe(port_.scanner, port_.in);
    api_->ResetPipe(port_.scanner, port_.out);
    // A reply an earlier program left unread (an aborted page, a crash) would otherwise be
    // taken for the answer to the next command.
    SetTimeout(port_.in, kDrainTimeoutMs);
    ULONG transferred = 0;
    while (api_->ReadPipe(port_.scanner, port_.in, packets_.data(), static_cast<ULONG>(packets_.size()), &transferred,
                          nullptr)) {
    }
}

bool WinUsbPort::Open() {
    if (open_) return true;
    const std::optional<PresentDevice> device = FindDevice();
    if (!device) return false;
    if (!Claim(*device, port_)) {
        Release(port_);
        return false;
    }
    packets_.assign(std::max(port_.packetSize, kTransferBytes / port_.packetSize * port_.packetSize), 0);
    unread_ = filled_ = 0;
    StartPipes();
    if (!SetTimeout(port_.in, config_.timeoutSeconds * 1000) || !SetTimeout(port_.out, config_.timeoutSeconds * 1000)) {
        ReportOnce("the USB scanner " + port_.place + " refused its transfer timeout (Windows error " +
                   std::to_string(GetLastError()) + ")");
        Release(port_);
        return false;
    }
    open_ = true;
    return true;
}

void WinUsbPort::Close() {
    Release(port_);
    open_ = false;
    packets_.clear();
    unread_ = filled_ = 0;
}

void WinUsbPort::TransferFailed(DWORD error, UCHAR pipe) {
    if (Unplugged(error)) {
        Report("the USB scanner " + port_.place + " was unplugged; the transfer failed");
        Close();
    } else if (error == ERROR_SEM_TIMEOUT) {
        Report("the USB scanner " + port_.place + " moved no byte for " + std::to_string(config_.timeoutSeconds) +
               " s; the transfer failed");
    } else if (error == ERROR_GEN_FAILURE) {
        // A halted pipe: the next exchange must not meet it; this one fails all the same.
        api_->ResetPipe(port_.scanner, pipe);
        Report("the USB scanner stalled; the pipe was reset and the transfer failed");
    } else {
        Report("a USB transfer with the scanner " + port_.place + " failed (Windows error " + std::to_string(error) + ")");
    }
}

bool WinUsbPort::ReadPackets(std::uint32_t wanted) {
    // Whole packets only: a device may send a full packet when fewer bytes are asked, which a
    // shorter request would lose as an overflow. No more than needed is asked, so that a reply
    // ending on a packet boundary completes the transfer without waiting for more.
    const std::uint32_t rounded = (wanted + port_.packetSize - 1) / port_.packetSize * port_.packetSize;
    const auto length = static_cast<ULONG>(std::min<std::size_t>(rounded, packets_.size()));
    ULONG transferred = 0;
    if (!api_->ReadPipe(port_.scanner, port_.in, packets_.data(), length, &transferred, nullptr)) {
        TransferFailed(GetLastError(), port_.in);
        return false;
    }
    unread_ = 0;
    filled_ = transferred;
    return true;
}

bool WinUsbPort::Read(void* buffer, std::uint32_t count) {
    if (count == 0) return true;
    if (!open_ || buffer == nullptr) return false;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    // Short and zero-length packets end a transfer but not the read; the pipe's timeout ends it.
    while (done < count) {
        if (unread_ == filled_) {
            if (!ReadPackets(count - done)) return false;
            continue;
        }
        const std::size_t take = std::min<std::size_t>(filled_ - unread_, count - done);
        std::memcpy(out + done, packets_.data() + unread_, take);
        unread_ += take;
        done += static_cast<std::uint32_t>(take);
    }
    return true;
}

bool WinUsbPort::Write(const void* buffer, std::uint32_t count) {
    if (count == 0) return true;
    if (!open_ || buffer == nullptr) return false;
    // WinUSB takes a mutable pointer for both directions; an OUT transfer only reads it.
    auto* bytes = const_cast<UCHAR*>(static_cast<const UCHAR*>(buffer));
    std::uint32_t done = 0;
    while (done < count) {
        const auto length = static_cast<ULONG>(std::min(count - done, kTransferBytes));
        ULONG transferred = 0;
        if (!api_->WritePipe(port_.scanner, port_.out, bytes + done, length, &transferred, nullptr)) {
            TransferFailed(GetLastError(), port_.out);
            return false;
        }
        if (transferred == 0) return false;  // nothing moved: going on could loop for ever
        done += transferred;
    }
    return true;
}

}  // namespace tessport_winusb
