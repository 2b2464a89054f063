// Shows the utility page or the calibration dialog for a screenshot: `ostrel_showcase page` or
// `ostrel_showcase calibration`. Writes "ready.<view>" in the current directory once the window
// is painted and keeps it open until "done.<view>" appears there (or ten minutes pass).
#include <string>

#include "ostrel_host.h"
#include "resource_ids.h"

namespace {

constexpr DWORD kHoldMs = 600000;

void Touch(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
}

void HoldUntilDone(const std::string& view) {
    const std::string done = "done." + view;
    Touch("ready." + view);
    const DWORD start = GetTickCount();
    while (GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < kHoldMs) {
        PumpMessages();
        Sleep(100);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string view = argc > 1 ? argv[1] : "page";
    if (Ostrel().enumStiPropPages == nullptr || Ostrel().configureSti == nullptr) return 1;
    Ostrel().configureSti(kFakeStiAdf);
    SetHalvaneInstalled(true);
    DeleteVardoSettings();
    if (view == "calibration") {
        WriteRegistryNumber(kScreenCalKey, "GammaIndex", 12);
        WithCalibrationDialog([] { Ostrel().screenCalibration(nullptr); },
                              [&](HWND dialog) {
                                  UpdateWindow(dialog);
                                  HoldUntilDone(view);
                              },
                              IDCANCEL);
    } else {
        TestDevice device(4);
        OpenedPage page(device);
        if (!page.IsOpen()) return 1;
        page.Click(IDC_BREVANT_DEFAULT);
        HoldUntilDone(view);
    }
    DeleteVardoSettings();
    SetHalvaneInstalled(false);
    return 0;
}
