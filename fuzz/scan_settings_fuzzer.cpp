// The scan settings a network client sends (POST ScanJobs), as any bytes: the reader never
// crashes, and what it accepts is something the scanner offers, inside the source's area.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "offered_resolutions.h"
#include "sample_catalogue.h"
#include "scan_ticket.h"

namespace {

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "accepted settings break a rule: %s\n", what);
    std::abort();
}

// Millimetres of an area given in hundredths of an inch, with a hair for the 1/300-inch rounding.
bool Within(const std::optional<double>& start, const std::optional<double>& length, std::uint32_t hundredths) {
    const double limit = hundredths * 0.254 + 0.2;
    return start.value_or(0) >= 0 && length.value_or(1) > 0 && start.value_or(0) + length.value_or(0) <= limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tarnwick::source::SettingsCatalogue catalogue = tarnwick::escl::FlatbedAndFeeder();
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    for (bool highDepth : {false, true}) {
        std::string error;
        const auto ticket = tarnwick::escl::ParseScanTicket(document, catalogue, highDepth, error);
        if (!ticket) {
            Require(!error.empty(), "a refusal without a reason");
            continue;
        }
        const auto& settings = ticket->settings;
        Require(catalogue.Offers(settings.source), "a source the scanner lacks");
        bool offered = false;
        for (std::uint16_t dpi : tarnwick::escl::OfferedResolutions(catalogue)) offered |= dpi == settings.resolution;
        Require(offered, "a resolution not offered");
        Require(highDepth || tarnwick::source::DepthOf(settings.mode) != 16, "16 bits where they are not offered");
        const tarnwick::source::AreaSize area = catalogue.Area(settings.source);
        Require(Within(settings.area.left, settings.area.width, area.width), "a region past the area's width");
        Require(Within(settings.area.top, settings.area.height, area.height), "a region past the area's height");
    }
    return 0;
}
