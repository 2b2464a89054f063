#pragma once

#include <windows.h>
// windows.h first: sti.h relies on its types.
#include <sti.h>

#include <optional>

namespace ostrel {

// The Still Image service. There is no import library for sti.dll, so it is loaded at run time
// and stays loaded while the instance lives.
class StillImage {
public:
    StillImage() = default;
    ~StillImage();
    StillImage(const StillImage&) = delete;
    StillImage& operator=(const StillImage&) = delete;

    bool Create();
    void Release();
    IStillImageW* Instance() const { return instance_; }

private:
    HMODULE library_ = nullptr;
    IStillImageW* instance_ = nullptr;
};

struct DeviceAnswer {
    bool opened = false;
    // The string naming the option unit; nothing when the status request failed.
    std::optional<int> optionStringId;
};

// Opens the device for data, locks and resets it, asks for its option unit and closes it again.
DeviceAnswer AskDevice(IStillImageW* stillImage, const STI_DEVICE_INFORMATIONW& device);

}  // namespace ostrel
