/*
 * Finds a configured scanner, claims it through WinUSB and moves the driver's bytes over its two
 * bulk pipes. Init loads the models that FindDevice looks for, so without it no device is found.
 * Open passes the device to Claim, builds the pipes on the handles left in port_, then clears and
 * drains them. A non-null in_ marks the port as open. Read and Write hand every failed transfer to
 * Failed, which closes the port if the scanner is gone.
 */
#include "winusb_port.h"

#include <algorithm>

#include "interface_choice.h"
#include "usb_messages.h"
#include "winusb_config.h"

namespace tessport_winusb {

using tessport_usb::ReportOnce;
using tessport_usb::TransferOutcome;

namespace {

// What the IN pipe still holds at open comes at once; a scanner with nothing to say is silent.
constexpr std::uint32_t kDrainTimeoutMs = 100;

tessport_usb::UsbId IdOf(const PresentDevice& device) { return {device.vendor, device.product}; }

std::string PlaceText(const PresentDevice& device) {
    return "port " + std::to_string(device.port) + " of hub " + std::to_string(device.hub);
}

// An unset bus or address accepts every hub or port. A device with an unknown place has 0 for
// both, so it fails against any other configured number.
bool Matches(const tessport_usb::UsbConfig& config, const PresentDevice& device, const tessport_usb::UsbId& id) {
    if (IdOf(device) != id) return false;
    if (config.bus && device.hub != *config.bus) return false;
    if (config.address && device.port != *config.address) return false;
    return true;
}

std::string WindowsError(DWORD error) { return " (Windows error " + std::to_string(error) + ")"; }

// Every alternate setting of one interface, as the shared choice of interface sees them.
void AddSettings(const WinUsbApi& api, WINUSB_INTERFACE_HANDLE handle, std::vector<tessport_usb::InterfaceSetting>& settings) {
    // The counter is wider than the UCHAR passed on, so it can reach 256 and end the loop; a UCHAR
    // would wrap to 0.
    for (unsigned alternate = 0; alternate <= 0xFF; ++alternate) {
        USB_INTERFACE_DESCRIPTOR descriptor{};
        // Settings are taken to be numbered without gaps: the first one refused ends the list.
        if (!api.QueryInterfaceSettings(handle, static_cast<UCHAR>(alternate), &descriptor)) return;
        tessport_usb::InterfaceSetting setting{descriptor.bInterfaceNumber, descriptor.bAlternateSetting,
                                               descriptor.bInterfaceClass, {}};
        for (UCHAR index = 0; index < descriptor.bNumEndpoints; ++index) {
            WINUSB_PIPE_INFORMATION pipe{};
            // An endpoint that cannot be queried is left out, but its setting is still offered to
            // the choice.
            if (!api.QueryPipe(handle, static_cast<UCHAR>(alternate), index, &pipe)) continue;
            // The descriptor's transfer type: WinUSB's enumeration counts as USB's does.
            setting.endpoints.push_back({pipe.PipeId, static_cast<std::uint8_t>(pipe.PipeType), pipe.MaximumPacketSize});
        }
        settings.push_back(std::move(setting));
    }
}

}  // namespace

void WinUsbPort::UseApi(const WinUsbApi& api) {
    // Open handles must be released through the table that opened them, so this comes before the
    // switch.
    Close();
    api_ = &api;
}

void WinUsbPort::Init() {
    Close();
    configFiles_ = ConfigFiles();
    config_ = tessport_usb::LoadConfig(configFiles_);
    for (const std::string& problem : config_.problems) ReportOnce(problem);
    started_ = true;
}

std::vector<PresentDevice> WinUsbPort::PresentDevices() {
    const std::vector<PresentDevice> all = ListScannerInterfaces(*api_);
    std::vector<PresentDevice> present;
    // Going through the models on the outside keeps the configuration's order: a device of the
    // first model precedes one of the second, whatever their ports.
    for (const tessport_usb::UsbModel& model : config_.models) {
        const std::size_t first = present.size();
        for (const PresentDevice& device : all) {
            if (Matches(config_, device, model.id)) present.push_back(device);
        }
        // Sorts only the entries just added for this model, by hub and then port: hub 1 port 4
        // comes before hub 2 port 1.
        std::sort(present.begin() + static_cast<std::ptrdiff_t>(first), present.end(),
                  [](const PresentDevice& a, const PresentDevice& b) {
                      return std::pair(a.hub, a.port) < std::pair(b.hub, b.port);
                  });
    }
    return present;
}

std::optional<PresentDevice> WinUsbPort::FindDevice() {
    // Cleared at each search, so AccessDenied reflects the latest attempt and not an earlier
    // refusal.
    accessDenied_ = false;
    if (config_.models.empty()) {
        ReportOnce(tessport_usb::NothingConfiguredMessage(configFiles_));
        return std::nullopt;
    }
    // The first configured model that is present; of several alike, the lowest hub and port.
    const std::vector<PresentDevice> present = PresentDevices();
    if (present.empty()) return std::nullopt;
    return present.front();
}

std::vector<std::string> WinUsbPort::PresentSelectors() {
    std::vector<std::string> selectors;
    // Works from the SetupAPI list alone and opens nothing, so a scanner held by another program
    // is listed too.
    for (const PresentDevice& device : PresentDevices()) {
        selectors.push_back(tessport_usb::SelectorText(IdOf(device), device.hub, device.port));
    }
    return selectors;
}

// Expects an empty claimed. On false it may still hold the file or interface handles opened so
// far, and the caller must pass it to Release.
bool WinUsbPort::Claim(const PresentDevice& device, Claimed& claimed) {
    claimed.place = PlaceText(device);
    // WinUSB needs a handle opened for overlapped I/O, even for synchronous transfers.
    claimed.file = api_->CreateFile(device.path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (claimed.file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        accessDenied_ = error == ERROR_ACCESS_DENIED;
        if (accessDenied_) {
            ReportOnce(tessport_usb::PermissionDeniedMessage(
                IdOf(device), claimed.place,
                "WinUSB lets one program at a time open it: close the other program that scans with it"));
        } else if (OutcomeOf(error) != TransferOutcome::kGone) {
            ReportOnce("the USB scanner at " + claimed.place + " cannot be opened" + WindowsError(error));
        }
        return false;
    }
    if (!api_->Initialize(claimed.file, &claimed.first)) {
        // Keeps Release from freeing a handle that WinUSB never gave.
        claimed.first = nullptr;
        ReportOnce("WinUSB does not drive the USB scanner at " + claimed.place + WindowsError(GetLastError()) +
                   ": install tessport.inf for it");
        return false;
    }
    // The first interface, then the others WinUSB holds for the same device.
    std::vector<WINUSB_INTERFACE_HANDLE> handles{claimed.first};
    std::vector<tessport_usb::InterfaceSetting> settings;
    AddSettings(*api_, claimed.first, settings);
    for (unsigned index = 0; index < 0xFF; ++index) {
        WINUSB_INTERFACE_HANDLE associated = nullptr;
        // Index 0 is the first interface after claimed.first, and the first failure means there
        // are no more.
        if (!api_->GetAssociatedInterface(claimed.first, static_cast<UCHAR>(index), &associated)) break;
        handles.push_back(associated);
        AddSettings(*api_, associated, settings);
    }
    // Chosen from the settings of all interfaces together, which is why every associated handle is
    // opened before any is freed.
    const auto chosen = tessport_usb::ChooseScannerInterface(
        settings, tessport_usb::ConfiguredInterface(config_, IdOf(device)));
    // Only the scanner's interface is kept besides the first, which holds the device.
    for (std::size_t i = 1; i < handles.size(); ++i) {
        USB_INTERFACE_DESCRIPTOR descriptor{};
        // Setting 0 is enough to identify the interface, since its number is the same in all its
        // alternate settings. With nothing chosen the test is false for each handle, so all
        // associated ones are freed before the return below.
        const bool scanner = chosen && api_->QueryInterfaceSettings(handles[i], 0, &descriptor) &&
                             descriptor.bInterfaceNumber == chosen->interfaceNumber;
        if (scanner) {
            claimed.associated = handles[i];
        } else {
            api_->Free(handles[i]);
        }
    }
    if (!chosen) {
        ReportOnce(tessport_usb::NoScannerInterfaceMessage(claimed.place));
        return false;
    }
    claimed.pipes = *chosen;
    // If no associated handle matched, the chosen interface is the one WinUsb_Initialize returned.
    claimed.scanner = claimed.associated != nullptr ? claimed.associated : claimed.first;
    // The chosen endpoints belong to this alternate setting, so it has to be selected before the
    // pipes are used.
    if (!api_->SetCurrentAlternateSetting(claimed.scanner, chosen->alternateSetting)) {
        ReportOnce("the USB scanner at " + claimed.place + " refused its alternate setting " +
                   std::to_string(chosen->alternateSetting) + WindowsError(GetLastError()));
        return false;
    }
    return true;
}

void WinUsbPort::Release(Claimed& claimed) {
    // Handles go in the reverse order of their opening: the associated interface, the first one,
    // then the file both depend on.
    if (claimed.associated != nullptr) api_->Free(claimed.associated);
    if (claimed.first != nullptr) api_->Free(claimed.first);
    if (claimed.file != INVALID_HANDLE_VALUE) api_->CloseHandle(claimed.file);
    // Back to empty values, so releasing the same object again does nothing.
    claimed = Claimed{};
}

bool WinUsbPort::IsReady() {
    // An open port answers at once; probing would try to open the scanner a second time while this
    // port holds it.
    if (in_) return true;
    const std::optional<PresentDevice> device = FindDevice();
    if (!device) return false;
    Claimed probe;
    const bool claimed = Claim(*device, probe);
    // Needed after a failed claim as well, since that can leave handles open. The probe never
    // touches port_.
    Release(probe);
    return claimed;
}

void WinUsbPort::StartPipes() {
    in_->ClearStall();
    out_->ClearStall();
    // A reply an earlier program left unread (an aborted page, a crash) would otherwise be
    // taken for the answer to the next command.
    while (in_->Receive(tessport_usb::kTransferBytes, kDrainTimeoutMs).outcome == TransferOutcome::kCompleted) {
    }
}

bool WinUsbPort::Open() {
    if (in_) return true;
    const std::optional<PresentDevice> device = FindDevice();
    if (!device) return false;
    if (!Claim(*device, port_)) {
        Release(port_);
        return false;
    }
    in_ = std::make_unique<WinUsbInPipe>(*api_, port_.scanner, port_.pipes.in, port_.pipes.inPacketSize);
    out_ = std::make_unique<WinUsbOutPipe>(*api_, port_.scanner, port_.pipes.out);
    // Bytes buffered from an earlier session must not be served as the first reply of this one.
    reader_.Drop();
    StartPipes();
    return true;
}

void WinUsbPort::Close() {
    // The pipes use port_.scanner, so they go before Release frees it. On a closed port all these
    // steps have no effect, which lets Init, UseApi and the destructor call Close freely.
    in_.reset();
    out_.reset();
    reader_.Drop();
    Release(port_);
}

bool WinUsbPort::Failed(TransferOutcome outcome, DWORD error) {
    switch (outcome) {
        case TransferOutcome::kCompleted:
            return true;
        case TransferOutcome::kStalled:  // told and cleared by the shared part
            break;
        case TransferOutcome::kGone:
            // The message comes before Close, which empties port_.place. Close also destroys both
            // pipes, so a caller must not use in_ or out_ after this.
            tessport_usb::Report("the USB scanner at " + port_.place + " was unplugged; the transfer failed");
            Close();
            break;
        case TransferOutcome::kTimedOut:
            tessport_usb::Report("the USB scanner at " + port_.place + " moved no byte for " +
                                 std::to_string(config_.timeoutSeconds) + " s; the transfer failed");
            break;
        case TransferOutcome::kOverflow:
        case TransferOutcome::kFailed:
            tessport_usb::Report("a USB transfer with the scanner at " + port_.place + " failed" + WindowsError(error));
            break;
    }
    return false;
}

bool WinUsbPort::Read(void* buffer, std::uint32_t count) {
    // An empty transfer succeeds even on a closed port or with a null buffer, because this test
    // comes first.
    if (count == 0) return true;
    if (!in_ || buffer == nullptr) return false;
    const TransferOutcome outcome = reader_.Read(*in_, static_cast<std::uint8_t*>(buffer), count, TimeoutMs());
    // LastError is copied into the argument before Failed runs, so it remains valid even if Failed
    // closes the port and destroys the pipe.
    return outcome == TransferOutcome::kCompleted || Failed(outcome, in_->LastError());
}

bool WinUsbPort::Write(const void* buffer, std::uint32_t count) {
    if (count == 0) return true;
    if (!out_ || buffer == nullptr) return false;
    // TimeoutMs turns the configured seconds into milliseconds, 30 into 30000 for example.
    const TransferOutcome outcome = tessport_usb::WriteAll(*out_, static_cast<const std::uint8_t*>(buffer), count, TimeoutMs());
    return outcome == TransferOutcome::kCompleted || Failed(outcome, out_->LastError());
}

}  // namespace tessport_winusb
