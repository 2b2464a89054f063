/*
 * Turns a client's XML scan request into a checked ticket, and maps formats and colour modes to
 * their protocol names and back. ParseScanTicket bounds and parses the text, then a TicketReader
 * fills the ticket one setting at a time from elements found by local name at any depth. The
 * intent is read first because it decides the defaults for mode and format, and the source comes
 * before the region because the region is measured against that source's area. The first setting
 * that fails leaves its message in `error` and no ticket is returned.
 */
#include "scan_ticket.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>

#include "offered_resolutions.h"
#include "units.h"

namespace tarnwick::escl {

using source::ScanMode;
using source::ScanSource;

namespace {

constexpr double kRegionUnitsPerInch = 300;  // regions come in 1/300 inch whatever the resolution

struct ColorModeEntry {
    const char* name;
    ScanMode mode;
};
// Searched in both directions, by ColorModeName and ModeOfColorModeName, so a mode added here is
// understood and written alike.
constexpr ColorModeEntry kColorModeNames[] = {
    {"BlackAndWhite1", ScanMode::Lineart}, {"Grayscale8", ScanMode::Gray}, {"RGB24", ScanMode::Color},
    {"Grayscale16", ScanMode::Gray16},     {"RGB48", ScanMode::Color48},
};

// "scan:ColorMode" and "ColorMode" both give "ColorMode". The view points into the parsed document
// and must not outlive it.
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The first element of that local name below `parent`, at any depth.
pugi::xml_node Find(const pugi::xml_node& parent, std::string_view name) {
    // Without a match this is an empty node, which tests false and whose text reads as empty; the
    // readers rely on that to tell a missing element from a wrong one.
    return parent.find_node(
        [name](const pugi::xml_node& node) { return node.type() == pugi::node_element && LocalName(node) == name; });
}

// Strips the blanks that indented XML puts around a value, so a value on a line of its own still
// compares equal to "Platen".
std::string_view Text(const pugi::xml_node& node) {
    std::string_view text = node.child_value();
    while (!text.empty() && std::strchr(" \t\r\n", text.front()) != nullptr) text.remove_prefix(1);
    while (!text.empty() && std::strchr(" \t\r\n", text.back()) != nullptr) text.remove_suffix(1);
    return text;
}

// A whole non-negative number of at most six digits (no region or resolution is larger).
std::optional<std::uint32_t> Number(std::string_view text) {
    std::uint32_t value = 0;
    if (text.empty() || text.size() > 6) return std::nullopt;
    // The whole text must be used up: "300dpi" stops at the d and is refused, as is "-5". The
    // six-digit limit also keeps UINT32_MAX out of the results, which ReadRegion uses as a marker.
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (code != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Reads one document and is then done with. It holds references to the root node, the catalogue
// and the error text, so these must outlive it.
class TicketReader {
public:
    TicketReader(const pugi::xml_node& root, const source::SettingsCatalogue& catalogue, bool highDepth,
                 std::string& error)
        : root_(root), catalogue_(catalogue), highDepth_(highDepth), error_(error) {}

    std::optional<ScanTicket> Read() {
        if (LocalName(root_) != "ScanSettings") {
            Fail("the document is not ScanSettings");
            return std::nullopt;
        }
        const std::string_view intent = Text(Find(root_, "Intent"));
        const bool photo = intent.empty() || intent == "Photo";
        ScanTicket ticket;
        // The chain stops at the first reader that fails, so `error` names that setting.
        // ReadSource must stay ahead of ReadRegion, which looks up the area of the source just
        // chosen.
        if (!ReadSource(ticket.settings) || !ReadMode(photo, ticket.settings) || !ReadResolution(ticket.settings) ||
            !ReadRegion(ticket.settings) || !ReadFormat(intent, ticket)) {
            return std::nullopt;
        }
        const pugi::xml_node duplex = Find(root_, "Duplex");
        // A missing element passes; a present one must say false or 0, so even an empty Duplex
        // element is refused.
        if (duplex && Text(duplex) != "false" && Text(duplex) != "0") {
            Fail("this scanner has no duplex unit");
            return std::nullopt;
        }
        return ticket;
    }

private:
    // Returns false so that a reader can report and leave in one statement.
    bool Fail(const std::string& message) {
        error_ = message;
        return false;
    }

    bool ReadSource(source::ScanSettings& settings) {
        const pugi::xml_node node = Find(root_, "InputSource");
        const std::string_view name = Text(node);
        if (!node) {
            settings.source = catalogue_.Offers(ScanSource::Flatbed) ? ScanSource::Flatbed : ScanSource::Adf;
        } else if (name == "Platen") {
            settings.source = ScanSource::Flatbed;
        } else if (name == "Feeder") {
            settings.source = ScanSource::Adf;
        } else {
            return Fail("unknown input source \"" + std::string(name) + "\"");
        }
        if (!catalogue_.Offers(settings.source)) {
            return Fail(std::string("this scanner has no ") + (name == "Feeder" ? "feeder" : "platen"));
        }
        return true;
    }

    bool ReadMode(bool photo, source::ScanSettings& settings) {
        const pugi::xml_node node = Find(root_, "ColorMode");
        if (!node) {
            settings.mode = photo ? ScanMode::Color : ScanMode::Gray;
            return true;
        }
        const std::optional<ScanMode> mode = ModeOfColorModeName(Text(node));
        // A 16-bit mode has a known name but is still refused unless the high depths are switched
        // on.
        if (!mode || (!highDepth_ && source::DepthOf(*mode) == 16)) {
            return Fail("colour mode \"" + std::string(Text(node)) + "\" is not offered");
        }
        settings.mode = *mode;
        return true;
    }

    bool ReadResolution(source::ScanSettings& settings) {
        const pugi::xml_node xNode = Find(root_, "XResolution");
        const pugi::xml_node yNode = Find(root_, "YResolution");
        if (!xNode && !yNode) {
            settings.resolution = catalogue_.NearestResolution(kDefaultResolution);
            return true;
        }
        // One direction given alone stands for both: XResolution 300 without YResolution reads as
        // 300 by 300.
        const std::optional<std::uint32_t> x = Number(Text(xNode ? xNode : yNode));
        const std::optional<std::uint32_t> y = Number(Text(yNode ? yNode : xNode));
        if (!x || !y || *x != *y) return Fail("the resolution must be one number, the same across and down");
        // Nothing is rounded here: a number between two offered steps fails rather than giving the
        // client an image of another size than it asked for.
        if (!Offers(*x)) return Fail(std::to_string(*x) + " dpi is not offered");
        // The cast loses nothing, since the number has just been found equal to a 16-bit entry of
        // the list.
        settings.resolution = static_cast<std::uint16_t>(*x);
        return true;
    }

    bool Offers(std::uint32_t dpi) const {
        for (std::uint16_t offered : OfferedResolutions(catalogue_)) {
            if (offered == dpi) return true;
        }
        return false;
    }

    // The region in 1/300 inch, checked against the source's area (hundredths of an inch).
    bool ReadRegion(source::ScanSettings& settings) {
        const pugi::xml_node region = Find(root_, "ScanRegion");
        if (!region) return true;  // the whole area
        const source::AreaSize area = catalogue_.Area(settings.source);
        // An area 850 hundredths of an inch wide gives 850 * 300 / 100 = 2550 units.
        const double maxWidth = area.width * kRegionUnitsPerInch / 100;
        const double maxHeight = area.height * kRegionUnitsPerInch / 100;
        std::optional<std::uint32_t> values[4];
        const char* names[4] = {"XOffset", "YOffset", "Width", "Height"};
        for (int i = 0; i < 4; ++i) {
            const pugi::xml_node node = Find(region, names[i]);
            // A missing offset counts as 0. A missing size is marked with UINT32_MAX, to be filled
            // in once the offsets are known.
            values[i] = node ? Number(Text(node)) : std::optional<std::uint32_t>(i < 2 ? 0 : UINT32_MAX);
            if (!values[i]) return Fail(std::string("the region's ") + names[i] + " is not a number");
        }
        const std::uint32_t left = *values[0], top = *values[1];
        // A missing size reaches to the far edge: with 2550 units and an offset of 300, the width
        // is 2250. An offset beyond the edge makes it negative, which the next check refuses.
        const double width = *values[2] == UINT32_MAX ? maxWidth - left : *values[2];
        const double height = *values[3] == UINT32_MAX ? maxHeight - top : *values[3];
        // One unit of slack absorbs a client's rounding: in a width of 2550, a region ending at
        // 2551 passes and one ending at 2552 fails.
        if (width <= 0 || height <= 0 || left + width > maxWidth + 1 || top + height > maxHeight + 1) {
            return Fail("the region lies outside the scanner's area");
        }
        settings.area.left = source::UnitsToMillimetres(left, kRegionUnitsPerInch);
        settings.area.top = source::UnitsToMillimetres(top, kRegionUnitsPerInch);
        settings.area.width = source::UnitsToMillimetres(width, kRegionUnitsPerInch);
        settings.area.height = source::UnitsToMillimetres(height, kRegionUnitsPerInch);
        return true;
    }

    bool ReadFormat(std::string_view intent, ScanTicket& ticket) {
        pugi::xml_node node = Find(root_, "DocumentFormat");
        // The second element counts only when the first is absent; an unknown type in the first
        // fails even if the second names an offered one.
        if (!node) node = Find(root_, "DocumentFormatExt");
        if (!node) {
            // "Document" gives PDF, "Photo" or no intent JPEG, and another intent such as
            // "Preview" PNG.
            const bool document = intent == "Document" || intent == "TextAndGraphic";
            ticket.format = document
                                ? DocumentFormat::Pdf
                                : (intent.empty() || intent == "Photo" ? DocumentFormat::Jpeg : DocumentFormat::Png);
            return true;
        }
        const std::optional<DocumentFormat> format = FormatOfMimeType(Text(node));
        if (!format) return Fail("document format \"" + std::string(Text(node)) + "\" is not offered");
        ticket.format = *format;
        return true;
    }

    const pugi::xml_node& root_;
    const source::SettingsCatalogue& catalogue_;
    bool highDepth_;
    std::string& error_;
};

}  // namespace

const char* MimeType(DocumentFormat format) {
    switch (format) {
        case DocumentFormat::Png: return "image/png";
        case DocumentFormat::Pdf: return "application/pdf";
        case DocumentFormat::Jpeg: break;
    }
    return "image/jpeg";
}

// Compares against MimeType itself, so the two directions cannot drift apart. The match is exact:
// a type with parameters after it is not recognised.
std::optional<DocumentFormat> FormatOfMimeType(std::string_view mime) {
    for (DocumentFormat format : {DocumentFormat::Jpeg, DocumentFormat::Png, DocumentFormat::Pdf}) {
        if (mime == MimeType(format)) return format;
    }
    return std::nullopt;
}

const char* ColorModeName(ScanMode mode) {
    for (const ColorModeEntry& entry : kColorModeNames) {
        if (entry.mode == mode) return entry.name;
    }
    return "RGB24";
}

std::optional<ScanMode> ModeOfColorModeName(std::string_view name) {
    for (const ColorModeEntry& entry : kColorModeNames) {
        if (name == entry.name) return entry.mode;
    }
    return std::nullopt;
}

std::optional<ScanTicket> ParseScanTicket(std::string_view document, const source::SettingsCatalogue& catalogue,
                                          bool highDepth, std::string& error) {
    if (document.size() > kMaxTicketBytes) {
        error = "the scan settings are too long";
        return std::nullopt;
    }
    pugi::xml_document xml;
    // No DOCTYPE is parsed (pugixml never expands external entities).
    const pugi::xml_parse_result parsed = xml.load_buffer(document.data(), document.size(), pugi::parse_default);
    if (!parsed) {
        error = std::string("the scan settings are not well-formed XML: ") + parsed.description();
        return std::nullopt;
    }
    const pugi::xml_node root = xml.document_element();
    // `xml` owns the text that the reader's views point into, so reading finishes before it goes
    // out of scope.
    return TicketReader(root, catalogue, highDepth, error).Read();
}

}  // namespace tarnwick::escl
