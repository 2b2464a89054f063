/*
 * Walks the present device interfaces registered under the scanner GUID and turns each into a
 * PresentDevice. The ids are parsed from the interface path and the place from the device's
 * location text. An entry whose path yields no ids is dropped, while one with an unreadable place
 * stays in the list with hub and port 0. The parsers accept a whole field or nothing, so no
 * half-read number gets through.
 */
#include "winusb_devices.h"

#include <cwctype>

namespace tessport_winusb {

namespace {

// The hexadecimal or decimal number of `digits` characters at the start of `text`.
std::optional<std::uint32_t> Number(std::wstring_view text, std::size_t digits, int base) {
    // Checked before the loop because text[i] is not bounds-checked. Callers here ask for four
    // digits, which cannot overflow 32 bits.
    if (text.size() < digits || digits == 0) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const wchar_t c = static_cast<wchar_t>(std::towlower(text[i]));
        std::uint32_t digit = 0;
        if (c >= L'0' && c <= L'9') {
            digit = static_cast<std::uint32_t>(c - L'0');
        } else if (base == 16 && c >= L'a' && c <= L'f') {
            digit = static_cast<std::uint32_t>(c - L'a' + 10);
        } else {
            return std::nullopt;
        }
        // In base 16, "1a2b" builds up as 1, 26, 418, 6699, which is 0x1A2B.
        value = value * static_cast<std::uint32_t>(base) + digit;
    }
    return value;
}

std::wstring Lower(std::wstring_view text) {
    std::wstring lower(text);
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

std::wstring InterfacePath(const WinUsbApi& api, HDEVINFO set, SP_DEVICE_INTERFACE_DATA& interfaceData,
                           SP_DEVINFO_DATA& device) {
    DWORD required = 0;
    // Called without a buffer, this fails by design and only reports the size needed; required
    // stays 0 if even that is unknown.
    api.GetDeviceInterfaceDetail(set, &interfaceData, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return {};
    // DWORD-aligned storage for the variable-length structure.
    std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(storage.data());
    // SetupAPI expects the size of the fixed structure here, not that of the longer buffer.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    // This second call also fills in device, which LocationText needs afterwards.
    if (!api.GetDeviceInterfaceDetail(set, &interfaceData, detail, required, nullptr, &device)) return {};
    return detail->DevicePath;
}

std::wstring LocationText(const WinUsbApi& api, HDEVINFO set, SP_DEVINFO_DATA& device) {
    // Zeroed, and one character is held back from the size passed below, so the text ends in a
    // null even if the registry value has none.
    wchar_t text[128] = {};
    DWORD type = 0;
    if (!api.GetDeviceRegistryProperty(set, &device, SPDRP_LOCATION_INFORMATION, &type,
                                       reinterpret_cast<PBYTE>(text), sizeof text - sizeof(wchar_t), nullptr) ||
        type != REG_SZ) {
        return {};
    }
    return text;
}

}  // namespace

std::optional<std::pair<std::uint16_t, std::uint16_t>> IdsFromPath(std::wstring_view path) {
    // The search is for lowercase markers, so paths spelled "VID_" and "vid_" give the same ids.
    const std::wstring lower = Lower(path);
    const std::size_t vid = lower.find(L"vid_");
    const std::size_t pid = lower.find(L"pid_");
    if (vid == std::wstring::npos || pid == std::wstring::npos) return std::nullopt;
    const auto vendor = Number(std::wstring_view(lower).substr(vid + 4), 4, 16);
    const auto product = Number(std::wstring_view(lower).substr(pid + 4), 4, 16);
    if (!vendor || !product) return std::nullopt;
    return std::pair{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)};
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> HubAndPortFromLocation(std::wstring_view location) {
    constexpr std::wstring_view kPort = L"Port_#";
    constexpr std::wstring_view kHub = L".Hub_#";
    // The exact length, 6 + 4 + 6 + 4 = 20 characters, is tested first, which keeps every substr
    // below within the text.
    if (location.size() != kPort.size() + 4 + kHub.size() + 4 || !location.starts_with(kPort) ||
        location.substr(kPort.size() + 4, kHub.size()) != kHub) {
        return std::nullopt;
    }
    const auto port = Number(location.substr(kPort.size()), 4, 10);
    const auto hub = Number(location.substr(kPort.size() + 4 + kHub.size()), 4, 10);
    // Zero is refused because PresentDevice uses it for an unknown place, and numbers above 255
    // would be cut when narrowed to eight bits.
    if (!port || !hub || *port == 0 || *hub == 0 || *port > 255 || *hub > 255) return std::nullopt;
    // The text names the port first but the pair holds the hub first: "Port_#0002.Hub_#0001" gives
    // {1, 2}.
    return std::pair{static_cast<std::uint8_t>(*hub), static_cast<std::uint8_t>(*port)};
}

std::vector<PresentDevice> ListScannerInterfaces(const WinUsbApi& api) {
    std::vector<PresentDevice> devices;
    const HDEVINFO set =
        api.GetClassDevs(&kScannerInterfaceGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return devices;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof interfaceData;
        // The first index that fails ends the list; an entry skipped below for lack of ids does
        // not.
        if (!api.EnumDeviceInterfaces(set, nullptr, &kScannerInterfaceGuid, index, &interfaceData)) break;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        PresentDevice present;
        present.path = InterfacePath(api, set, interfaceData, device);
        const auto ids = IdsFromPath(present.path);
        if (!ids) continue;
        present.vendor = ids->first;
        present.product = ids->second;
        if (const auto place = HubAndPortFromLocation(LocationText(api, set, device))) {
            present.hub = place->first;
            present.port = place->second;
        }
        devices.push_back(std::move(present));
    }
    // Destroyed only after the loop, since interfaceData and device refer to elements of this set.
    api.DestroyDeviceInfoList(set);
    return devices;
}

}  // namespace tessport_winusb
