#include "device_report.h"

#include <string>
#include <vector>

#include "scan_window.h"
#include "simulator_profiles.h"
#include "usb_scanners.h"

namespace tarnscan {

namespace {

using tarnwick::source::kMillimetresPerInch;

const char* OptionUnitName(std::uint32_t kind) {
    switch (kind) {
        case TARNWICK_OPTION_ADF: return "document feeder (ADF)";
        case TARNWICK_OPTION_TPU: return "transparency unit (TPU)";
        default: return "none";
    }
}

void PrintArea(std::FILE* out, const char* label, std::uint32_t width, std::uint32_t height) {
    std::fprintf(out, "%-18s %.2f x %.2f in (%.1f x %.1f mm)\n", label, width / 100.0, height / 100.0,
                 width * kMillimetresPerInch / 100, height * kMillimetresPerInch / 100);
}

// Copies a fixed-size text field up to its NUL (the record's fields need not hold one).
template <std::size_t N>
std::string Text(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return std::string(field, length);
}


}  // namespace

void PrintScannerInfo(const ScannerRecord& record, std::FILE* out) {
    std::fprintf(out, "%-18s %s\n", "model", Text(record.modelName).c_str());
    std::fprintf(out, "%-18s %s\n", "model code", Text(record.modelCode).c_str());
    std::fprintf(out, "%-18s %s\n", "engine", record.engineKind == TARNWICK_ENGINE_FS ? "FS" : "ESC");
    std::fprintf(out, "%-18s %s (%u, class %u)\n", "command level", Text(record.levelString).c_str(),
                 record.commandLevel, record.levelClass);
    std::fprintf(out, "%-18s %u..%u dpi\n", "resolutions", record.lowResolution, record.highResolution);
    std::fprintf(out, "%-18s %u\n", "halftones", record.halftoneCount);
    PrintArea(out, "flatbed area", record.mainWidth, record.mainHeight);
    std::fprintf(out, "%-18s %s\n", "option unit", OptionUnitName(record.optionKind));
    if (record.optionKind != TARNWICK_OPTION_NONE) {
        PrintArea(out, "option unit area", record.optionWidth, record.optionHeight);
    }
    if (record.optionKind == TARNWICK_OPTION_ADF) {
        std::fprintf(out, "%-18s %u, %u\n", "feeder capability", record.optionCapA, record.optionCapB);
    }
}

void PrintDeviceOptions(const ScannerRecord& record, bool focusControl, std::FILE* out) {
    std::string model = Text(record.modelName);
    model.erase(model.find_last_not_of(' ') + 1);  // the name is blank-padded
    std::fprintf(out, "Options of %s:\n", model.c_str());
    std::fprintf(out, "  %-18s %s\n", "--mode", "Lineart|Gray|Color|Gray16|Color48 (or --depth 1|8|16)");
    std::fprintf(out, "  %-18s %u..%u dpi\n", "--resolution", record.lowResolution, record.highResolution);
    auto source = [out](const char* name, std::uint32_t width, std::uint32_t height) {
        std::fprintf(out, "  %-18s %-12s %.1f x %.1f mm\n", "--source", name, width * kMillimetresPerInch / 100,
                     height * kMillimetresPerInch / 100);
    };
    source("Flatbed", record.mainWidth, record.mainHeight);
    if (record.optionKind == TARNWICK_OPTION_ADF) source("ADF", record.optionWidth, record.optionHeight);
    if (record.optionKind == TARNWICK_OPTION_TPU) source("Transparency", record.optionWidth, record.optionHeight);
    std::fprintf(out, "  %-18s %s\n", "option unit", OptionUnitName(record.optionKind));
    std::fprintf(out, "  %-18s %s\n", "--focus", focusControl ? "auto|-64..191" : "none: no focus control");
}

void PrintDevices(std::FILE* out) {
    std::fprintf(out, "Simulated scanners (-d PROFILE[,OPTION...], e.g. -d esc-b8,adf,sheets=3):\n");
    for (const tarnwick::source::SimulatorProfile& profile : tarnwick::source::SimulatorProfiles()) {
        std::fprintf(out, "  %-10s %.*s\n", std::string(profile.name).c_str(),
                     static_cast<int>(profile.description.size()), profile.description.data());
    }
    std::fprintf(out,
                 "Options: dpi=N area=a4|a3|letter|legal|WxH adf adf-cap1 adf-caps tpu sheets=N paper=NAME\n"
                 "         table-paper=NAME image=PATH image-dpi=N focus=N focus-fail, and the hostile\n"
                 "         options of sim/README.md (not-ready, fail-read=K, ...).\n"
                 "Or -d PATH: a port library (libtessport.so) to scan through.\n");
    if (tarnwick::source::UsbPortLibraryPath().empty()) return;
    std::vector<std::string> usb;
    std::string error;
    if (!tarnwick::source::PresentUsbScanners(usb, error)) {
        std::fprintf(out, "USB scanners: %s\n", error.c_str());
        return;
    }
    std::fprintf(out, "USB scanners (-d usb, or -d usb:VVVV:PPPP[@BUS:ADDRESS] for one of several):\n");
    if (usb.empty()) std::fprintf(out, "  none of the configured models is plugged in (TESSPORT_USB or usb.conf)\n");
    for (const std::string& device : usb) std::fprintf(out, "  %s\n", device.c_str());
}

}  // namespace tarnscan
