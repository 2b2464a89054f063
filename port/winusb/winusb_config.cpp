#include "winusb_config.h"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tessport_winusb {

std::wstring ModuleFolder() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleFolder), &module)) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

tessport_usb::UsbConfig LoadWindowsConfig() {
    tessport_usb::UsbConfig config;
    const char* selector = std::getenv("TESSPORT_USB");
    const std::wstring folder = ModuleFolder();
    if (selector != nullptr && *selector != '\0') {
        config.source = "TESSPORT_USB";
        if (!tessport_usb::ParseDeviceSelector(selector, config)) {
            config.problems.push_back(std::string("TESSPORT_USB: ignored: ") + selector +
                                      " (expected VVVV:PPPP or VVVV:PPPP@HUB:PORT)");
        }
    } else if (!folder.empty()) {
        const std::filesystem::path name(folder + L"tessport.conf");
        if (std::ifstream file(name); file) {
            std::ostringstream text;
            text << file.rdbuf();
            config.source = name.string();
            tessport_usb::ParseConfigText(text.str(), config.source, config);
        }
    }
    const char* timeout = std::getenv("TESSPORT_USB_TIMEOUT");
    if (timeout != nullptr && *timeout != '\0') {
        if (const auto seconds = tessport_usb::ParseTimeout(timeout)) {
            config.timeoutSeconds = *seconds;
        } else {
            config.problems.push_back(std::string("TESSPORT_USB_TIMEOUT: ignored: ") + timeout);
        }
    }
    return config;
}

}  // namespace tessport_winusb
