/*
 * Answers and changes the settings that a TWAIN application negotiates, through one table. A row
 * joins a capability id and its permitted operations to functions that build the answer, check and
 * store a value, and reset it from a second Negotiation. All of them work on the same Negotiation,
 * so settings affect each other: the transfer mechanism and file format can drop the deep samples,
 * the feeder switch can replace the frame, and the units decide how resolutions and frames are
 * converted. Callers find a row by id or walk the whole table.
 */
#include "capabilities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tarnwick::twain {

namespace {

// Rows with this mask have null for their set and reset functions, so the mask must be checked
// before either is called.
constexpr TW_INT32 kReadOnly = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
constexpr TW_INT32 kSettable = kReadOnly | TWQC_SET | TWQC_RESET;

// Compares exactly, without tolerance. A value that is not listed gives index 0, so the answer
// then names the first item as current or default.
std::size_t IndexOf(const std::vector<double>& values, double value) {
    const auto found = std::find(values.begin(), values.end(), value);
    return found == values.end() ? 0 : static_cast<std::size_t>(found - values.begin());
}

CapAnswer Enumeration(TW_UINT16 type, const std::vector<double>& values, double current, double fallback) {
    CapAnswer answer = CapAnswer::Of(CapAnswer::Kind::Enumeration, type);
    for (const double value : values) answer.items.push_back({value, {}});
    answer.currentIndex = IndexOf(values, current);
    answer.defaultIndex = IndexOf(values, fallback);
    return answer;
}

// The default comes before the current value here, the other way round from Enumeration; both are
// doubles, so a swap would compile unnoticed.
CapAnswer Range(TW_UINT16 type, double low, double high, double step, double fallback, double current) {
    CapAnswer answer = CapAnswer::Of(CapAnswer::Kind::Range, type);
    answer.low = low;
    answer.high = high;
    answer.step = step;
    answer.defaultValue = fallback;
    answer.currentValue = current;
    return answer;
}

bool Listed(const std::vector<double>& values, double value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

CapAnswer Boolean(bool value) { return CapAnswer::Number(TWTY_BOOL, value ? 1 : 0); }

// A setting with one possible value: SET takes that value only.
SetOutcome OnlyValue(double allowed, const Value& value) {
    return value.number == allowed ? SetOutcome::Done : SetOutcome::BadValue;
}

// ---- the values each capability offers ----

std::vector<double> PixelTypes() { return {TWPT_BW, TWPT_GRAY, TWPT_RGB}; }

// Counts the bits of a whole pixel, not of a sample: deep colour is 3 times 16, or 48. Bi-level
// has one depth whatever deep says.
double BitDepth(TW_UINT16 pixelType, bool deep) {
    switch (pixelType) {
        case TWPT_BW: return 1;
        case TWPT_GRAY: return deep ? 16 : 8;
        default: return deep ? 48 : 24;
    }
}

// The deep choice is listed only while DeepAllowed holds, so the same application can get a
// shorter list after it changes another setting.
std::vector<double> BitDepths(const Negotiation& n) {
    if (n.pixelType == TWPT_BW) return {1};
    std::vector<double> depths{BitDepth(n.pixelType, false)};
    if (n.DeepAllowed()) depths.push_back(BitDepth(n.pixelType, true));
    return depths;
}

std::vector<double> Mechanisms() { return {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}; }
std::vector<double> FileFormats() { return {TWFF_TIFF, TWFF_BMP}; }
std::vector<double> UnitChoices() { return {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_POINTS, TWUN_PIXELS}; }

struct PaperSize {
    TW_UINT16 id;
    double width, height;  // inches
};
// Metric sizes are divided by 25.4 to get inches, the unit in which frames are kept.
constexpr std::array<PaperSize, 4> kPaperSizes{{
    {TWSS_A4, 210 / 25.4, 297 / 25.4},
    {TWSS_USLETTER, 8.5, 11},
    {TWSS_USLEGAL, 8.5, 14},
    {TWSS_A5, 148 / 25.4, 210 / 25.4},
}};

// The sizes that fit the area of the source in use.
std::vector<double> PaperSizes(const Negotiation& n) {
    // No paper size is a choice for any area, and as the first item it is also what IndexOf falls
    // back to.
    std::vector<double> sizes{TWSS_NONE};
    for (const PaperSize& size : kPaperSizes) {
        // Hundredths of an inch: an area that is the paper's size to its hundredth holds it.
        if (std::floor(size.width * 100) <= n.AreaWidth() * 100 &&
            std::floor(size.height * 100) <= n.AreaHeight() * 100) {
            // A4 is 8.2677 inches wide and is compared as 826 hundredths, not 826.77.
            sizes.push_back(size.id);
        }
    }
    return sizes;
}

// Stored resolutions are in dots per inch and are divided by the scale for the answer. With a
// scale of 2.54, 300 dpi is reported as about 118.11 and the step as about 0.39.
CapAnswer Resolution(const Negotiation& n) {
    const double scale = n.ResolutionScale();
    return Range(TWTY_FIX32, n.catalogue.lowResolution / scale, n.catalogue.highResolution / scale, 1 / scale,
                 n.catalogue.Defaults().resolution / scale, n.dpi / scale);
}

// Serves both the horizontal and the vertical resolution. They share n.dpi, so setting one changes
// the other.
SetOutcome SetResolution(Negotiation& n, const Value& value) {
    const double dpi = value.number * n.ResolutionScale();
    // Written as a negation so that NaN is refused too. The upper bound has to be checked before
    // the conversion to an integer below.
    if (!(dpi > 0) || dpi > 65535) return SetOutcome::BadValue;
    // The nearest resolution is stored even when it differs from the request; the outcome then is
    // Rounded, and the application can read back what it got.
    n.dpi = n.catalogue.NearestResolution(static_cast<std::uint32_t>(std::lround(dpi)));
    // A FIX32 holds a per-centimetre or per-point resolution to 1/65536: within that it is exact.
    return std::fabs(n.dpi - dpi) * 65536 / n.ResolutionScale() < 1 ? SetOutcome::Done : SetOutcome::Rounded;
}

// The reverse of the division in SetFrame: inches times units per inch.
TW_FRAME FrameInUnits(const Negotiation& n, const InchFrame& frame) {
    const double k = n.UnitsPerInch();
    return ToFrame(frame.left * k, frame.top * k, frame.right * k, frame.bottom * k);
}

// Takes a frame in the current units, turns it into inches and lets FitFrame adjust it to the area
// in use.
SetOutcome SetFrame(Negotiation& n, const Value& value) {
    const double k = n.UnitsPerInch();
    const InchFrame asked{FromFix32(value.frame.Left) / k, FromFix32(value.frame.Top) / k,
                          FromFix32(value.frame.Right) / k, FromFix32(value.frame.Bottom) / k};
    // FitFrame works on n.frame itself, so the old frame is kept and put back when the new one is
    // refused. A failed SET thus changes nothing.
    const InchFrame before = n.frame;
    n.frame = asked;
    if (!n.FitFrame()) {
        n.frame = before;
        return SetOutcome::BadValue;
    }
    // A frame given by its edges replaces a chosen paper size, so the size must not be reported
    // any longer.
    n.paperSize = TWSS_NONE;
    // Rounded tells the application that fitting moved the right or bottom edge.
    return n.frame.right == asked.right && n.frame.bottom == asked.bottom ? SetOutcome::Done : SetOutcome::Rounded;
}

SetOutcome SetPaperSize(Negotiation& n, const Value& value) {
    // The list holds only sizes that fit the current source, so a known size can still be refused
    // here.
    if (!Listed(PaperSizes(n), value.number)) return SetOutcome::BadValue;
    n.paperSize = static_cast<TW_UINT16>(value.number);
    // Stays in force for TWSS_NONE, which matches no entry of the table.
    n.frame = n.WholeArea();
    for (const PaperSize& size : kPaperSizes) {
        if (size.id == n.paperSize) n.frame = {0, 0, size.width, size.height};
    }
    // The comparison in hundredths can admit a paper slightly larger than the area, by less than
    // 0.01 inch, so the frame still goes through FitFrame.
    n.FitFrame();
    return SetOutcome::Done;
}

// Leaves the depth at 8 bits per sample where 16 cannot go out.
void KeepDepthDeliverable(Negotiation& n) {
    // Call this after the new value is stored, because DeepAllowed judges the Negotiation as it
    // stands. It only clears the flag: going back to a setting that allows 16 bits does not bring
    // the depth back.
    if (!n.DeepAllowed()) n.deep = false;
}

SetOutcome SetMechanism(Negotiation& n, const Value& value) {
    if (!Listed(Mechanisms(), value.number)) return SetOutcome::BadValue;
    n.mechanism = static_cast<TW_UINT16>(value.number);
    KeepDepthDeliverable(n);
    return SetOutcome::Done;
}

SetOutcome SetFileFormat(Negotiation& n, const Value& value) {
    if (!Listed(FileFormats(), value.number)) return SetOutcome::BadValue;
    n.fileFormat = static_cast<TW_UINT16>(value.number);
    KeepDepthDeliverable(n);
    return SetOutcome::Done;
}

SetOutcome SetPixelType(Negotiation& n, const Value& value) {
    if (!Listed(PixelTypes(), value.number)) return SetOutcome::BadValue;
    n.pixelType = static_cast<TW_UINT16>(value.number);
    // A new pixel type starts at its normal depth, so an application has to set the type first and
    // the bit depth after it.
    n.deep = false;
    return SetOutcome::Done;
}

SetOutcome SetBitDepth(Negotiation& n, const Value& value) {
    // Colour depths are also taken per sample (8 for 24, 16 for 48), as some applications give them.
    double depth = value.number;
    // For colour, 8 becomes 24 and 16 becomes 48 before the list is searched. Grey depths are
    // already per sample and pass unchanged.
    if (n.pixelType == TWPT_RGB && (depth == 8 || depth == 16)) depth *= 3;
    if (!Listed(BitDepths(n), depth)) return SetOutcome::BadValue;
    // Bi-level needs its own test: its deep depth is also 1, so the comparison alone would mark it
    // as deep.
    n.deep = depth == BitDepth(n.pixelType, true) && n.pixelType != TWPT_BW;
    return SetOutcome::Done;
}

// A frame of the whole area follows the area of the other source; a frame the application set
// stays where it was, as far as it fits.
void ChangeSource(Negotiation& n, bool feeder) {
    // Must be found out before the switch, since WholeArea depends on the source in use.
    const bool whole = n.frame == n.WholeArea();
    n.feederEnabled = feeder;
    // FitFrame runs only for a frame that was not the whole area. If it cannot fit that frame into
    // the new area, the whole area takes its place.
    if (whole || !n.FitFrame()) n.frame = n.WholeArea();
}

SetOutcome SetFeeder(Negotiation& n, const Value& value) {
    const bool enable = value.number != 0;
    // Switching the feeder off is accepted on every scanner; switching it on needs a catalogue
    // that offers one.
    if (enable && !n.catalogue.Offers(source::ScanSource::Adf)) return SetOutcome::BadValue;
    ChangeSource(n, enable);
    return SetOutcome::Done;
}

// Stores the value of the nearest step. With a step of 8, a request for 20 is 2.5 steps, which
// rounds away from zero to step 3, and the outcome is Rounded because the stored value differs.
SetOutcome SetStepped(std::int32_t& field, const source::SteppedSetting& setting, const Value& value) {
    if (!(value.number >= setting.values.low && value.number <= setting.values.high)) return SetOutcome::BadValue;
    const double steps = std::round(value.number / setting.step);
    field = setting.ValueOfStep(static_cast<std::int32_t>(steps));
    return field == value.number ? SetOutcome::Done : SetOutcome::Rounded;
}

// ---- the table ----

const Capability kCapabilities[] = {
    {CAP_XFERCOUNT, kSettable,
     [](const Negotiation& n, const DeviceFacts&) { return CapAnswer::Number(TWTY_INT16, n.transferCount); },
     [](Negotiation& n, const Value& v) {
         // In TWAIN -1 means as many images as there are. Zero is refused, and 32767 is the most a
         // TW_INT16 holds.
         if (v.number != -1 && !(v.number >= 1 && v.number <= 32767)) return SetOutcome::BadValue;
         n.transferCount = static_cast<TW_INT16>(v.number);
         return SetOutcome::Done;
     },
     [](Negotiation& n, const Negotiation& d) { n.transferCount = d.transferCount; }},
    {CAP_SUPPORTEDCAPS, kReadOnly,
     [](const Negotiation&, const DeviceFacts&) {
         CapAnswer answer = CapAnswer::Of(CapAnswer::Kind::Array, TWTY_UINT16);
         // Built from the table itself, so a new row is reported without a change here.
         for (const Capability& capability : Capabilities()) answer.items.push_back({double(capability.id), {}});
         return answer;
     },
     nullptr, nullptr},
    {CAP_UICONTROLLABLE, kReadOnly, [](const Negotiation&, const DeviceFacts&) { return Boolean(true); }, nullptr,
     nullptr},
    {CAP_DEVICEONLINE, kReadOnly, [](const Negotiation&, const DeviceFacts& f) { return Boolean(f.online); }, nullptr,
     nullptr},
    {CAP_ENABLEDSUIONLY, kReadOnly, [](const Negotiation&, const DeviceFacts&) { return Boolean(true); }, nullptr,
     nullptr},
    {CAP_INDICATORS, kSettable, [](const Negotiation&, const DeviceFacts&) { return Boolean(false); },
     [](Negotiation&, const Value& v) { return OnlyValue(0, v); }, [](Negotiation&, const Negotiation&) {}},
    {CAP_FEEDERENABLED, kSettable, [](const Negotiation& n, const DeviceFacts&) { return Boolean(n.feederEnabled); },
     SetFeeder, [](Negotiation& n, const Negotiation& d) { ChangeSource(n, d.feederEnabled); }},
    {CAP_FEEDERLOADED, kReadOnly,
     [](const Negotiation& n, const DeviceFacts& f) {
         // The order matters: the callback may be empty, and it is called only when the scanner
         // has a feeder and a callback is set.
         return Boolean(n.catalogue.Offers(source::ScanSource::Adf) && f.feederLoaded && f.feederLoaded());
     },
     nullptr, nullptr},
    {CAP_PAPERDETECTABLE, kReadOnly,
     [](const Negotiation& n, const DeviceFacts&) { return Boolean(n.catalogue.Offers(source::ScanSource::Adf)); },
     nullptr, nullptr},
    // Sheets are always fed as the pages are asked for.
    {CAP_AUTOFEED, kSettable, [](const Negotiation&, const DeviceFacts&) { return Boolean(true); },
     [](Negotiation&, const Value& v) { return OnlyValue(1, v); }, [](Negotiation&, const Negotiation&) {}},
    {ICAP_XFERMECH, kSettable,
     [](const Negotiation& n, const DeviceFacts&) {
         return Enumeration(TWTY_UINT16, Mechanisms(), n.mechanism, TWSX_NATIVE);
     },
     SetMechanism,
     [](Negotiation& n, const Negotiation& d) {
         n.mechanism = d.mechanism;
         // The restored mechanism may not carry 16-bit samples, so a reset needs the same check as
         // a SET.
         KeepDepthDeliverable(n);
     }},
    {ICAP_COMPRESSION, kSettable,
     [](const Negotiation&, const DeviceFacts&) { return Enumeration(TWTY_UINT16, {TWCP_NONE}, TWCP_NONE, TWCP_NONE); },
     [](Negotiation&, const Value& v) { return OnlyValue(TWCP_NONE, v); }, [](Negotiation&, const Negotiation&) {}},
    {ICAP_PIXELTYPE, kSettable,
     [](const Negotiation& n, const DeviceFacts&) {
         return Enumeration(TWTY_UINT16, PixelTypes(), n.pixelType, TWPT_RGB);
     },
     SetPixelType,
     [](Negotiation& n, const Negotiation& d) {
         n.pixelType = d.pixelType;
         // Type and depth are restored together, because a deep flag left from another type would
         // change the meaning of the restored one.
         n.deep = d.deep;
     }},
    {ICAP_BITDEPTH, kSettable,
     [](const Negotiation& n, const DeviceFacts&) {
         // The default depth follows the current pixel type: 1, 8 or 24.
         return Enumeration(TWTY_UINT16, BitDepths(n), BitDepth(n.pixelType, n.deep), BitDepth(n.pixelType, false));
     },
     SetBitDepth, [](Negotiation& n, const Negotiation&) { n.deep = false; }},
    {ICAP_BITORDER, kSettable,
     [](const Negotiation&, const DeviceFacts&) {
         return Enumeration(TWTY_UINT16, {TWBO_MSBFIRST}, TWBO_MSBFIRST, TWBO_MSBFIRST);
     },
     [](Negotiation&, const Value& v) { return OnlyValue(TWBO_MSBFIRST, v); }, [](Negotiation&, const Negotiation&) {}},
    {ICAP_PLANARCHUNKY, kSettable,
     [](const Negotiation&, const DeviceFacts&) {
         return Enumeration(TWTY_UINT16, {TWPC_CHUNKY}, TWPC_CHUNKY, TWPC_CHUNKY);
     },
     [](Negotiation&, const Value& v) { return OnlyValue(TWPC_CHUNKY, v); }, [](Negotiation&, const Negotiation&) {}},
    {ICAP_PIXELFLAVOR, kSettable,
     [](const Negotiation&, const DeviceFacts&) {
         // Chocolate means that the lowest value is black, which agrees with the black-first
         // palette of the bitmaps.
         return Enumeration(TWTY_UINT16, {TWPF_CHOCOLATE}, TWPF_CHOCOLATE, TWPF_CHOCOLATE);
     },
     [](Negotiation&, const Value& v) { return OnlyValue(TWPF_CHOCOLATE, v); },
     [](Negotiation&, const Negotiation&) {}},
    {ICAP_UNITS, kSettable,
     [](const Negotiation& n, const DeviceFacts&) {
         return Enumeration(TWTY_UINT16, UnitChoices(), n.units, TWUN_INCHES);
     },
     [](Negotiation& n, const Value& v) {
         if (!Listed(UnitChoices(), v.number)) return SetOutcome::BadValue;
         // Nothing stored is converted: the frame stays in inches and the resolution in dots per
         // inch. Only later answers and requests are read in the new unit.
         n.units = static_cast<TW_UINT16>(v.number);
         return SetOutcome::Done;
     },
     [](Negotiation& n, const Negotiation& d) { n.units = d.units; }},
    {ICAP_XRESOLUTION, kSettable, [](const Negotiation& n, const DeviceFacts&) { return Resolution(n); }, SetResolution,
     [](Negotiation& n, const Negotiation& d) { n.dpi = d.dpi; }},
    {ICAP_YRESOLUTION, kSettable, [](const Negotiation& n, const DeviceFacts&) { return Resolution(n); }, SetResolution,
     [](Negotiation& n, const Negotiation& d) { n.dpi = d.dpi; }},
    {ICAP_PHYSICALWIDTH, kReadOnly,
     [](const Negotiation& n, const DeviceFacts&) {
         // The area of the source in use, so the answer changes with the feeder switch as well as
         // with the units.
         return CapAnswer::Number(TWTY_FIX32, n.AreaWidth() * n.UnitsPerInch());
     },
     nullptr, nullptr},
    {ICAP_PHYSICALHEIGHT, kReadOnly,
     [](const Negotiation& n, const DeviceFacts&) {
         return CapAnswer::Number(TWTY_FIX32, n.AreaHeight() * n.UnitsPerInch());
     },
     nullptr, nullptr},
    {ICAP_FRAMES, kSettable,
     [](const Negotiation& n, const DeviceFacts&) {
         CapAnswer answer = CapAnswer::Of(CapAnswer::Kind::Enumeration, TWTY_FRAME);
         // The list has one frame, the current one, in keeping with the limit of 1 that
         // ICAP_MAXFRAMES reports.
         answer.items.push_back({0, FrameInUnits(n, n.frame)});
         return answer;
     },
     SetFrame,
     [](Negotiation& n, const Negotiation& d) {
         // Uses the area of the source now in use instead of d.frame, which belongs to the source
         // that d has selected.
         n.frame = n.WholeArea();
         n.paperSize = d.paperSize;
     }},
    {ICAP_MAXFRAMES, kReadOnly,
     [](const Negotiation&, const DeviceFacts&) { return CapAnswer::Number(TWTY_UINT16, 1); }, nullptr, nullptr},
    {ICAP_SUPPORTEDSIZES, kSettable,
     [](const Negotiation& n, const DeviceFacts&) {
         return Enumeration(TWTY_UINT16, PaperSizes(n), n.paperSize, TWSS_NONE);
     },
     SetPaperSize,
     [](Negotiation& n, const Negotiation&) {
         n.paperSize = TWSS_NONE;
         // The frame goes back along with the size, since a frame left at the old paper would
         // contradict TWSS_NONE.
         n.frame = n.WholeArea();
     }},
    {ICAP_IMAGEFILEFORMAT, kSettable,
     [](const Negotiation& n, const DeviceFacts&) {
         return Enumeration(TWTY_UINT16, FileFormats(), n.fileFormat, TWFF_TIFF);
     },
     SetFileFormat,
     [](Negotiation& n, const Negotiation& d) {
         n.fileFormat = d.fileFormat;
         // As with the mechanism, the restored format decides whether deep samples can stay.
         KeepDepthDeliverable(n);
     }},
    {ICAP_BRIGHTNESS, kSettable,
     [](const Negotiation& n, const DeviceFacts&) {
         // The values the scanner tells apart: whole steps on either side of 0.
         const source::SteppedSetting& b = source::kBrightness;
         // The ends are computed from whole steps, so each value the range describes is one that
         // SetStepped can store exactly.
         return Range(TWTY_FIX32, b.ValueOfStep(b.StepRange().low), b.ValueOfStep(b.StepRange().high), b.step, 0,
                      n.brightness);
     },
     [](Negotiation& n, const Value& v) { return SetStepped(n.brightness, source::kBrightness, v); },
     [](Negotiation& n, const Negotiation& d) { n.brightness = d.brightness; }},
    {ICAP_THRESHOLD, kSettable,
     [](const Negotiation& n, const DeviceFacts&) {
         return Range(TWTY_FIX32, source::kThresholdRange.low, source::kThresholdRange.high, 1,
                      source::kScannerThreshold, n.threshold);
     },
     [](Negotiation& n, const Value& v) {
         // The negated test also refuses NaN, which would pass a check for too low or too high.
         if (!(v.number >= source::kThresholdRange.low && v.number <= source::kThresholdRange.high)) {
             return SetOutcome::BadValue;
         }
         // Halves round away from zero, so an accepted 99.5 is stored as 100 and reported as
         // Rounded.
         n.threshold = static_cast<std::int32_t>(std::lround(v.number));
         return n.threshold == v.number ? SetOutcome::Done : SetOutcome::Rounded;
     },
     [](Negotiation& n, const Negotiation& d) { n.threshold = d.threshold; }},
    {ICAP_UNDEFINEDIMAGESIZE, kReadOnly, [](const Negotiation&, const DeviceFacts&) { return Boolean(false); }, nullptr,
     nullptr},
};

}  // namespace

// The span refers to a table that lives as long as the library or program, so callers may keep it.
std::span<const Capability> Capabilities() { return kCapabilities; }

// Returns null for an id outside the table, which callers must test for. Otherwise the pointer
// leads into the static table and is not to be freed.
const Capability* FindCapability(TW_UINT16 id) {
    for (const Capability& capability : kCapabilities) {
        if (capability.id == id) return &capability;
    }
    return nullptr;
}

}  // namespace tarnwick::twain
