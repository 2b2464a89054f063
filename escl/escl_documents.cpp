/*
 * Builds the capabilities and status answers as pugixml trees and returns them as text. Both start
 * from Root, which sets up the declaration, the namespaces and the version, and both end in Text.
 * Capabilities nest in three levels: each source the catalogue offers gets its limits from
 * AddInputSource, which in turn adds a full setting profile. Nothing is kept between calls, so
 * each document reflects just the arguments passed in.
 */
#include "escl_documents.h"

#include <pugixml.hpp>

#include <sstream>

#include "offered_resolutions.h"
#include "scan_ticket.h"

namespace tarnwick::escl {

using source::ScanSource;

namespace {

constexpr const char* kPwgNamespace = "http://www.pwg.org/schemas/2010/12/sm";
constexpr const char* kScanNamespace = "http://schemas.hp.com/imaging/escl/2011/05/03";
// For example, a width of 850 hundredths (8.5 inches) is reported as 850 * 3 = 2550.
constexpr std::uint32_t kRegionUnitsPerHundredth = 3;  // areas are in hundredths, regions in 1/300 inch

// pugixml copies the text, so temporaries such as std::to_string results may be passed, and it
// escapes markup characters on saving; callers pass plain, unescaped text.
pugi::xml_node Add(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node node = parent.append_child(name);
    node.text().set(text.c_str());
    return node;
}

// The pwg and scan prefixes are bound here once, so elements added below the root can use them
// without declaring them again. The declaration has to be appended before the root, as it must
// come first in the output.
pugi::xml_node Root(pugi::xml_document& document, const char* name) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child(name);
    root.append_attribute("xmlns:pwg") = kPwgNamespace;
    root.append_attribute("xmlns:scan") = kScanNamespace;
    Add(root, "pwg:Version", "2.0");
    return root;
}

// The tree already holds a declaration, so save does not write a second one.
std::string Text(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "  ");
    return out.str();
}

// The profile is written anew under each input source. Sources differ in their area limits, but
// not in the modes, formats, resolutions and intents listed here.
void AddSettingProfile(pugi::xml_node caps, const ScannerIdentity& identity,
                       const source::SettingsCatalogue& catalogue) {
    pugi::xml_node profile = caps.append_child("scan:SettingProfiles").append_child("scan:SettingProfile");
    pugi::xml_node modes = profile.append_child("scan:ColorModes");
    for (const source::ModeChoice& choice : source::kModeChoices) {
        // A client should see the 16-bit modes only when the identity enables them; the other
        // modes are listed regardless.
        if (choice.depth == 16 && !identity.highDepth) continue;
        Add(modes, "scan:ColorMode", ColorModeName(choice.mode));
    }
    pugi::xml_node formats = profile.append_child("scan:DocumentFormats");
    for (DocumentFormat format : {DocumentFormat::Jpeg, DocumentFormat::Png, DocumentFormat::Pdf}) {
        Add(formats, "pwg:DocumentFormat", MimeType(format));
        Add(formats, "scan:DocumentFormatExt", MimeType(format));
    }
    pugi::xml_node resolutions =
        profile.append_child("scan:SupportedResolutions").append_child("scan:DiscreteResolutions");
    // Each resolution is offered as an equal pair, so 300 appears as 300 by 300 and no mixed pairs
    // are announced.
    for (std::uint16_t dpi : OfferedResolutions(catalogue)) {
        pugi::xml_node resolution = resolutions.append_child("scan:DiscreteResolution");
        Add(resolution, "scan:XResolution", std::to_string(dpi));
        Add(resolution, "scan:YResolution", std::to_string(dpi));
    }
    pugi::xml_node intents = profile.append_child("scan:SupportedIntents");
    for (const char* intent : {"Document", "TextAndGraphic", "Photo", "Preview"}) Add(intents, "scan:Intent", intent);
}

void AddInputSource(pugi::xml_node caps, const char* elementName, ScanSource source, const ScannerIdentity& identity,
                    const source::SettingsCatalogue& catalogue) {
    pugi::xml_node input = caps.append_child(elementName).append_child("scan:PlatenInputCaps");
    // The element is created under its flatbed name and renamed for the feeder, so both sources
    // share the code below. The feeder is described as single-sided, in line with duplex=F in the
    // TXT record.
    if (source == ScanSource::Adf) input.set_name("scan:AdfSimplexInputCaps");
    const source::AreaSize area = catalogue.Area(source);
    const std::uint32_t smallest = 16;  // one sixteenth of an inch across and down
    Add(input, "scan:MinWidth", std::to_string(smallest));
    Add(input, "scan:MaxWidth", std::to_string(area.width * kRegionUnitsPerHundredth));
    Add(input, "scan:MinHeight", std::to_string(smallest));
    Add(input, "scan:MaxHeight", std::to_string(area.height * kRegionUnitsPerHundredth));
    Add(input, "scan:MaxScanRegions", "1");
    AddSettingProfile(input, identity, catalogue);
}

}  // namespace

const char* JobStateName(JobState state) {
    switch (state) {
        case JobState::Pending: return "Pending";
        case JobState::Processing: return "Processing";
        case JobState::Completed: return "Completed";
        case JobState::Aborted: return "Aborted";
        case JobState::Canceled: return "Canceled";
    }
    // The switch has no default, so a compiler can warn about a state added without a name. This
    // line answers for a value outside the enumeration.
    return "Aborted";
}

std::string CapabilitiesDocument(const ScannerIdentity& identity, const source::SettingsCatalogue& catalogue) {
    pugi::xml_document document;
    pugi::xml_node caps = Root(document, "scan:ScannerCapabilities");
    Add(caps, "pwg:MakeAndModel", identity.name);
    Add(caps, "scan:UUID", identity.uuid);
    // Only the path is given here, without host or port, unlike adminurl in the TXT record.
    Add(caps, "scan:AdminURI", identity.root);
    Add(caps, "scan:IconURI", identity.root + "/ScannerIcon");
    if (catalogue.Offers(ScanSource::Flatbed))
        AddInputSource(caps, "scan:Platen", ScanSource::Flatbed, identity, catalogue);
    if (catalogue.Offers(ScanSource::Adf)) AddInputSource(caps, "scan:Adf", ScanSource::Adf, identity, catalogue);
    return Text(document);
}

std::string StatusDocument(const ScannerStatus& status) {
    pugi::xml_document document;
    pugi::xml_node root = Root(document, "scan:ScannerStatus");
    Add(root, "pwg:State", status.busy ? "Processing" : "Idle");
    // A null state leaves the element out altogether; the check also keeps a null pointer from
    // being turned into a std::string.
    if (status.adfState != nullptr) Add(root, "scan:AdfState", status.adfState);
    // The element is written even when there are no jobs, and the jobs keep the order of the list.
    pugi::xml_node jobs = root.append_child("scan:Jobs");
    for (const JobInfo& job : status.jobs) {
        pugi::xml_node info = jobs.append_child("scan:JobInfo");
        Add(info, "pwg:JobUri", job.uri);
        Add(info, "pwg:JobUuid", job.uuid);
        Add(info, "scan:Age", std::to_string(job.ageSeconds));
        Add(info, "pwg:ImagesCompleted", std::to_string(job.imagesCompleted));
        Add(info, "pwg:ImagesToTransfer", std::to_string(job.imagesToTransfer));
        Add(info, "pwg:JobState", JobStateName(job.state));
        Add(info.append_child("pwg:JobStateReasons"), "pwg:JobStateReason", job.reason);
    }
    return Text(document);
}

}  // namespace tarnwick::escl
