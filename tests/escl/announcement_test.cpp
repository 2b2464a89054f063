// What the announcement tells clients before they ask the scanner anything: the resource path
// (clients build every URL from it), the sources and formats, the scanner's UUID.
#include <gtest/gtest.h>

#include <algorithm>

#include "discovery.h"
#include "sample_catalogue.h"

namespace tarnwick::escl {
namespace {

// Each case puts its sources and root path into the sample catalogue and a fixed identity, has
// TxtRecord build the announcement, and looks for the expected strings in the result. Entries are
// compared whole, key and value together. Their order is not checked and further entries are
// accepted, so a case lists only the ones it is about.
struct TxtCase {
    const char* name;
    std::vector<source::ScanSource> sources;
    const char* root;
    std::vector<std::string> expected;
};

class Announcement : public testing::TestWithParam<TxtCase> {};

TEST_P(Announcement, CarriesTheKeysClientsRead) {
    source::SettingsCatalogue catalogue = FlatbedAndFeeder();
    catalogue.sources = GetParam().sources;
    const ScannerIdentity identity{"Office", "595966a1-432f-5b20-827e-a7c329e531d9", GetParam().root, false};
    const std::vector<std::string> txt = TxtRecord(identity, catalogue, "pi.local", 8090);
    for (const std::string& entry : GetParam().expected) {
        EXPECT_NE(std::find(txt.begin(), txt.end(), entry), txt.end()) << entry;
    }
    // The length of a TXT string is stored in a single byte, hence the limit. It is checked on
    // every entry, not just the expected ones.
    for (const std::string& entry : txt) EXPECT_LE(entry.size(), 255u) << "a TXT string holds 255 bytes";
}

// The root loses its leading slash in rs, so "/eSCL-2" becomes "rs=eSCL-2", but keeps it inside
// the full URLs.
INSTANTIATE_TEST_SUITE_P(
    Scanners, Announcement,
    testing::Values(TxtCase{"FlatbedAndFeeder",
                            {source::ScanSource::Flatbed, source::ScanSource::Adf},
                            "/eSCL",
                            {"txtvers=1", "vers=2.0", "rs=eSCL", "ty=Office", "is=platen,adf", "duplex=F",
                             "uuid=595966a1-432f-5b20-827e-a7c329e531d9", "pdl=application/pdf,image/jpeg,image/png",
                             "representation=http://pi.local:8090/eSCL/ScannerIcon",
                             "adminurl=http://pi.local:8090/eSCL"}},
                    TxtCase{"SecondFeederOnly", {source::ScanSource::Adf}, "/eSCL-2", {"rs=eSCL-2", "is=adf"}}),
    [](const testing::TestParamInfo<TxtCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tarnwick::escl
