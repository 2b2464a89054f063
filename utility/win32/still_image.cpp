#include "still_image.h"

#include <cstring>

#include "../core/option_query.h"
#include "safe_library_load.h"

namespace ostrel {

namespace {

using CreateInstanceFunction = HRESULT(WINAPI*)(HINSTANCE, DWORD, IStillImageW**, LPUNKNOWN);

constexpr DWORD kStiVersion = 2;
constexpr DWORD kLockTimeoutMs = 2000;

// STI raw I/O as the option query sees it: a call succeeds when its result is not negative.
class StiRawDevice : public RawDevice {
public:
    explicit StiRawDevice(IStiDevice& device) : device_(device) {}

    bool Write(const std::uint8_t* bytes, std::size_t count) override {
        return SUCCEEDED(device_.RawWriteData(const_cast<std::uint8_t*>(bytes), static_cast<DWORD>(count), nullptr));
    }
    bool Read(std::uint8_t* buffer, std::size_t count) override {
        DWORD length = static_cast<DWORD>(count);
        return SUCCEEDED(device_.RawReadData(buffer, &length, nullptr));
    }

private:
    IStiDevice& device_;
};

// Never from the current directory, so that a planted sti.dll is not picked up.
HMODULE LoadStillImageLibrary() { return static_cast<HMODULE>(safe_library::LoadFromSafeDirectories("sti.dll")); }

}  // namespace

StillImage::~StillImage() {
    Release();
}

bool StillImage::Create() {
    Release();
    library_ = LoadStillImageLibrary();
    if (library_ == nullptr) return false;
    const auto create = reinterpret_cast<CreateInstanceFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(library_, "StiCreateInstanceW")));
    if (create == nullptr || FAILED(create(GetModuleHandleA(nullptr), kStiVersion, &instance_, nullptr))) {
        instance_ = nullptr;
        Release();
        return false;
    }
    return instance_ != nullptr;
}

void StillImage::Release() {
    if (instance_ != nullptr) {
        instance_->Release();
        instance_ = nullptr;
    }
    if (library_ != nullptr) {
        FreeLibrary(library_);
        library_ = nullptr;
    }
}

DeviceAnswer AskDevice(IStillImageW* stillImage, const STI_DEVICE_INFORMATIONW& device) {
    DeviceAnswer answer;
    if (stillImage == nullptr) return answer;
    WCHAR name[STI_MAX_INTERNAL_NAME_LENGTH];
    std::memcpy(name, device.szDeviceInternalName, sizeof name);
    name[STI_MAX_INTERNAL_NAME_LENGTH - 1] = L'\0';
    IStiDevice* opened = nullptr;
    if (FAILED(stillImage->CreateDevice(name, STI_DEVICE_CREATE_DATA, &opened, nullptr)) || opened == nullptr) {
        return answer;
    }
    answer.opened = true;
    // The lock and reset results do not matter: the status request shows whether the device answers.
    opened->LockDevice(kLockTimeoutMs);
    opened->DeviceReset();
    StiRawDevice raw(*opened);
    answer.optionStringId = QueryOptionStringId(raw);
    opened->UnLockDevice();
    opened->Release();
    return answer;
}

}  // namespace ostrel
