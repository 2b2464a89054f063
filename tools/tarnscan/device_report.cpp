/*
 * Turns the scanner record, the settings catalogue and the parsed command line into aligned text
 * on a stream the caller passes in. The reports on an open scanner read the record's fixed-size
 * text fields through one bounded copy and print lengths, kept in hundredths of an inch, as
 * millimetres. The device listings need no open scanner: both draw on one list with simulator
 * profiles first and USB scanners after them, and differ only in layout and in whether a USB error
 * is shown. Nothing here changes the settings or keeps state between calls.
 */
#include "device_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "profile.h"
#include "scan_settings.h"
#include "scan_window.h"
#include "settings_catalogue.h"
#include "units.h"
#include "usb_scanners.h"

namespace tarnscan {

namespace {

using tarnwick::source::AreaSize;

// What -f's %v says of the two kinds of device.
constexpr const char* kSimulatorVendor = "simulator";
// PrintDevices also tells the two groups apart by comparing these texts, so they must stay
// different from each other.
constexpr const char* kUsbVendor = "USB";

using tarnwick::source::HundredthsToMillimetres;

// An option kind without a case of its own reads as "none", just as a scanner without a unit does.
const char* OptionUnitName(std::uint32_t kind) {
    switch (kind) {
        case TARNWICK_OPTION_ADF: return "document feeder (ADF)";
        case TARNWICK_OPTION_TPU: return "transparency unit (TPU)";
        default: return "none";
    }
}

void PrintArea(std::FILE* out, const char* label, std::uint32_t width, std::uint32_t height) {
    // Dividing by 100.0 keeps the fraction that integer division would drop: 850 by 1170 prints as
    // 8.50 x 11.70 in (215.9 x 297.2 mm).
    std::fprintf(out, "%-18s %.2f x %.2f in (%.1f x %.1f mm)\n", label, width / 100.0, height / 100.0,
                 HundredthsToMillimetres(width), HundredthsToMillimetres(height));
}

// Copies a fixed-size text field up to its NUL (the record's fields need not hold one).
template <std::size_t N>
std::string Text(const char (&field)[N]) {
    // The bound is tested before the character is read, so a field filled to its last byte yields
    // all N characters and nothing past the array is touched.
    std::size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return std::string(field, length);
}

std::string Range(tarnwick::source::IntegerRange range) {
    return std::to_string(range.low) + ".." + std::to_string(range.high);
}

// The modes, and the depths --depth chooses among.
std::string ModeList() {
    std::string modes;
    std::vector<std::uint32_t> depths;
    for (const tarnwick::source::ModeChoice& choice : tarnwick::source::kModeChoices) {
        // Wrapping the name in std::string makes the + join text; the separator is left out before
        // the first entry only.
        modes += (modes.empty() ? "" : "|") + std::string(choice.name);
        // Several modes can share a depth, so each depth is kept once.
        if (std::find(depths.begin(), depths.end(), choice.depth) == depths.end()) depths.push_back(choice.depth);
    }
    // Sorted as numbers before they become text: 1, 8, 16 stays in that order, where sorting the
    // strings would give 1, 16, 8.
    std::sort(depths.begin(), depths.end());
    std::string depthList;
    for (std::uint32_t depth : depths) depthList += (depthList.empty() ? "" : "|") + std::to_string(depth);
    return modes + " (or --depth " + depthList + ")";
}

}  // namespace

// The strings Text returns are temporaries that live until the fprintf call using them ends, so
// c_str() may be passed directly but must not be stored.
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
    // The unit's area is printed only when the record names a unit, and the two capability values
    // only for a feeder.
    if (record.optionKind != TARNWICK_OPTION_NONE) {
        PrintArea(out, "option unit area", record.optionWidth, record.optionHeight);
    }
    if (record.optionKind == TARNWICK_OPTION_ADF) {
        std::fprintf(out, "%-18s %u, %u\n", "feeder capability", record.optionCapA, record.optionCapB);
    }
}

void PrintDeviceOptions(const ScannerRecord& record, const tarnwick::source::SettingsCatalogue& catalogue,
                        const CommandLine& options, std::FILE* out) {
    namespace settingsOf = tarnwick::source;
    std::string model = Text(record.modelName);
    // For a name that is empty or all blanks, find_last_not_of returns npos; adding 1 wraps it to
    // 0 and the whole string is erased, so no special case is needed.
    model.erase(model.find_last_not_of(' ') + 1);  // the name is blank-padded
    const ScanSettings& settings = options.settings;
    std::fprintf(out, "Options of %s:\n", model.c_str());
    // Each setting is one line: the option, what this scanner offers, then the value in force in
    // square brackets.
    auto line = [out](const char* option, const std::string& range, const std::string& current) {
        std::fprintf(out, "  %-18s %s [%s]\n", option, range.c_str(), current.c_str());
    };
    // One decimal, as in the area lines; std::to_string would print six.
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", value);
        return std::string(text);
    };
    line("--mode", ModeList(), ModeName(settings.mode));
    line("--resolution", Range({catalogue.lowResolution, catalogue.highResolution}) + " dpi",
         std::to_string(settings.resolution));
    // Sources need an extra column for their area, so they bypass the line helper; the chosen one
    // follows in brackets on a line of its own.
    for (ScanSource source : catalogue.sources) {
        const AreaSize area = catalogue.Area(source);
        std::fprintf(out, "  %-18s %-12s %.1f x %.1f mm\n", "--source", SourceName(source),
                     HundredthsToMillimetres(area.width), HundredthsToMillimetres(area.height));
    }
    line("--source", "one of the above", SourceName(settings.source));
    // The limits for -l, -t, -x and -y come from the chosen source, so another --source can change
    // all four ranges.
    const AreaSize area = catalogue.Area(settings.source);
    const double widthMm = HundredthsToMillimetres(area.width);
    const double heightMm = HundredthsToMillimetres(area.height);
    const AreaRequest& asked = settings.area;
    const double left = asked.left.value_or(0);
    const double top = asked.top.value_or(0);
    line("-l", "0.." + number(widthMm) + " mm", number(left));
    line("-t", "0.." + number(heightMm) + " mm", number(top));
    // The + binds tighter than ?:, so "(to the edge)" is added only to the computed default. With
    // a 215.9 mm wide area and -l 10, an unset -x shows 205.9 (to the edge), while a given -x
    // shows its own number alone.
    line("-x", "0.." + number(widthMm) + " mm", asked.width ? number(*asked.width) : number(widthMm - left) + " (to the edge)");
    line("-y", "0.." + number(heightMm) + " mm",
         asked.height ? number(*asked.height) : number(heightMm - top) + " (to the edge)");
    line("--brightness", Range(settingsOf::kBrightness.values), std::to_string(settings.brightness));
    line("--sharpness", Range(settingsOf::kSharpness.values), std::to_string(settings.sharpness));
    line("--gamma", GammaList("|"), settingsOf::GammaText(settings.gammaX100));
    // An unset threshold stays distinct from any number, zero included, because the optional
    // itself is tested.
    line("--threshold", Range(settingsOf::kThresholdRange) + " (Lineart)",
         settings.threshold ? std::to_string(*settings.threshold) : "the scanner's");
    line("--mirror", catalogue.canMirror ? "on|off" : "none: this scanner cannot mirror", settings.mirror ? "on" : "off");
    std::fprintf(out, "  %-18s %s\n", "option unit", OptionUnitName(record.optionKind));
    const std::string focusRange = "auto|" + Range(settingsOf::kFocusRange);
    // There are three states: no request at all, automatic, or a fixed position; position is read
    // only when automatic is off.
    const std::string focus = !options.focus           ? "not set"
                              : options.focus->automatic ? "auto"
                                                         : std::to_string(options.focus->position);
    line("--focus", catalogue.hasFocus ? focusRange : "none: no focus control", focus);
}

// The order matters to callers, since -f's %i is the index in this list. Without a USB port
// library path the simulators are returned and usbError is left as it was; when asking for USB
// scanners fails, the simulators are still returned.
std::vector<ListedDevice> ListedDevices(std::string& usbError) {
    std::vector<ListedDevice> devices;
    for (const tessport_sim::ProfileSummary& profile : tessport_sim::ProfileSummaries()) {
        devices.push_back({std::string(profile.name), kSimulatorVendor, profile.description});
    }
    if (tarnwick::source::UsbPortLibraryPath().empty()) return devices;
    std::vector<std::string> usb;
    if (!tarnwick::source::PresentUsbScanners(usb, usbError)) return devices;
    // The USB entry has no model name to show, so its device name stands in for one.
    for (const std::string& device : usb) devices.push_back({device, kUsbVendor, "scanner on " + device});
    return devices;
}

// The USB error is not printed here, so the output holds nothing but formatted entries. No line
// end is added either: "%i:%d%n" gives "0:esc-b8" and a newline for a first device of that name,
// and without %n the entries run together.
void PrintDevicesFormatted(const std::string& format, std::FILE* out) {
    std::string usbError;
    const std::vector<ListedDevice> devices = ListedDevices(usbError);
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const ListedDevice& device = devices[index];
        std::string line;
        for (std::size_t i = 0; i < format.size(); ++i) {
            // A percent sign at the very end has no letter after it and is copied as it stands.
            if (format[i] != '%' || i + 1 == format.size()) {
                line += format[i];
                continue;
            }
            switch (format[++i]) {
                case 'd': line += device.name; break;
                case 'v': line += device.vendor; break;
                case 'm': line += device.model; break;
                case 't': line += "flatbed scanner"; break;
                case 'i': line += std::to_string(index); break;
                case 'n': line += '\n'; break;
                case '%': line += '%'; break;
                // By now i is on the letter, so i - 1 takes in the percent sign too: an unknown
                // "%x" comes out unchanged.
                default: line += format.substr(i - 1, 2); break;
            }
        }
        std::fputs(line.c_str(), out);
    }
}

void PrintScanPlan(const ScannerRecord& record, const CommandLine& options, std::FILE* out) {
    std::string model = Text(record.modelName);
    model.erase(model.find_last_not_of(' ') + 1);
    const ScanSettings& settings = options.settings;
    // Batch is tested first because it decides the destination whatever outputFile holds; an empty
    // name and "-" both mean standard output.
    const std::string destination = options.batch ? "the batch's files"
                                    : options.outputFile.empty() || options.outputFile == "-" ? "standard output"
                                                                                             : options.outputFile;
    // ResolveFormat supplies the format really used, so the plan names one even when --format was
    // not given.
    std::fprintf(out, "tarnscan: scanning with %s: %s at %u dpi from %s into %s as %s\n", model.c_str(),
                 ModeName(settings.mode), static_cast<unsigned>(settings.resolution), SourceName(settings.source),
                 destination.c_str(), FormatExtension(ResolveFormat(options)));
}

void PrintDevices(std::FILE* out) {
    std::string usbError;
    const std::vector<ListedDevice> devices = ListedDevices(usbError);
    std::fprintf(out, "Simulated scanners (-d PROFILE[,OPTION...], e.g. -d esc-b8,adf,sheets=3):\n");
    std::size_t usb = 0;
    for (const ListedDevice& device : devices) {
        if (device.vendor != kSimulatorVendor) continue;
        std::fprintf(out, "  %-10s %s\n", device.name.c_str(), device.model.c_str());
        ++usb;
    }
    // The loop counted the simulators; subtracting them from the total leaves the USB scanners, so
    // 5 devices with 3 profiles give 2.
    usb = devices.size() - usb;
    std::fprintf(out,
                 "Options: dpi=N area=a4|a3|letter|legal|WxH adf adf-cap1 adf-caps tpu sheets=N paper=NAME\n"
                 "         table-paper=NAME image=PATH image-dpi=N focus=N focus-fail, and the hostile\n"
                 "         options of sim/README.md (not-ready, fail-read=K, ...).\n"
                 "Or -d PATH: a port library (libtessport.so) to scan through.\n");
    // Without a port library path the USB part is left out entirely. An error replaces the list,
    // so "none is plugged in" is said only when the query reported no error.
    if (tarnwick::source::UsbPortLibraryPath().empty()) return;
    if (!usbError.empty()) {
        std::fprintf(out, "USB scanners: %s\n", usbError.c_str());
        return;
    }
    std::fprintf(out, "USB scanners (-d usb, or -d usb:VVVV:PPPP[@BUS:ADDRESS] for one of several):\n");
    if (usb == 0) std::fprintf(out, "  none of the configured models is plugged in (TESSPORT_USB or usb.conf)\n");
    for (const ListedDevice& device : devices) {
        if (device.vendor == kUsbVendor) std::fprintf(out, "  %s\n", device.name.c_str());
    }
}

}  // namespace tarnscan
