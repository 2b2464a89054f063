// The settings a client sends, read against what a scanner with a flatbed and a feeder offers.
#include <gtest/gtest.h>

#include "sample_catalogue.h"
#include "scan_ticket.h"

namespace tarnwick::escl {
namespace {

using source::ScanMode;
using source::ScanSource;

// Elements between the root's tags, as a client that writes prefixes sends them.
std::string Document(const std::string& elements) {
    // The root declares both prefixes, so a case can use pwg and scan elements freely. The
    // elements are pasted in unescaped after the version; an empty string therefore gives a valid
    // ticket that asks for nothing.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><scan:ScanSettings "
           "xmlns:pwg=\"http://www.pwg.org/schemas/2010/12/sm\" "
           "xmlns:scan=\"http://schemas.hp.com/imaging/escl/2011/05/03\"><pwg:Version>2.0</pwg:Version>" +
           elements + "</scan:ScanSettings>";
}

// The document a client sends and the four values that must be read from it, whether it names them
// or leaves them to defaults.
struct TicketCase {
    const char* name;
    std::string document;
    ScanSource source;
    ScanMode mode;
    std::uint16_t resolution;
    DocumentFormat format;
};

class GoodTicket : public testing::TestWithParam<TicketCase> {};

TEST_P(GoodTicket, IsReadAsAsked) {
    std::string error;
    const auto ticket = ParseScanTicket(GetParam().document, FlatbedAndFeeder(), false, error);
    // The ticket is empty when parsing fails, so this has to stop the test before the fields are
    // read; the parser's reason is printed with the failure.
    ASSERT_TRUE(ticket) << error;
    EXPECT_EQ(ticket->settings.source, GetParam().source);
    EXPECT_EQ(ticket->settings.mode, GetParam().mode);
    EXPECT_EQ(ticket->settings.resolution, GetParam().resolution);
    EXPECT_EQ(ticket->format, GetParam().format);
}

// Prefixed and DefaultNamespace name every value, so they test the reading itself; the later cases
// leave values out and test the defaults. Whitespace gives only an XResolution, which is enough on
// its own. The two intents change the mode and format but keep platen and 300 dpi: Document gives
// gray and PDF, Preview gives gray and PNG.
INSTANTIATE_TEST_SUITE_P(
    Tickets, GoodTicket,
    testing::Values(
        TicketCase{"Prefixed",
                   Document("<pwg:InputSource>Feeder</pwg:InputSource><scan:ColorMode>Grayscale8</scan:ColorMode>"
                            "<pwg:DocumentFormat>image/png</pwg:DocumentFormat><scan:XResolution>150</scan:XResolution>"
                            "<scan:YResolution>150</scan:YResolution>"),
                   ScanSource::Adf, ScanMode::Gray, 150, DocumentFormat::Png},
        // Clients that write the default namespace and only the Ext format.
        TicketCase{"DefaultNamespace",
                   "<ScanSettings xmlns=\"http://schemas.hp.com/imaging/escl/2011/05/03\"><InputSource>Platen"
                   "</InputSource><ColorMode>BlackAndWhite1</ColorMode><DocumentFormatExt>application/pdf"
                   "</DocumentFormatExt><XResolution>600</XResolution><YResolution>600</YResolution></ScanSettings>",
                   ScanSource::Flatbed, ScanMode::Lineart, 600, DocumentFormat::Pdf},
        // Line breaks and blanks inside elements.
        TicketCase{"Whitespace",
                   Document("\n <scan:ColorMode>\n RGB24 \n</scan:ColorMode>\n<scan:XResolution> 75 </scan:XResolution>"
                            "<pwg:DocumentFormat>image/jpeg</pwg:DocumentFormat>"),
                   ScanSource::Flatbed, ScanMode::Color, 75, DocumentFormat::Jpeg},
        // Nothing asked: platen, 300 dpi, colour and JPEG as for a photo.
        TicketCase{"Minimal", Document(""), ScanSource::Flatbed, ScanMode::Color, 300, DocumentFormat::Jpeg},
        TicketCase{"DocumentIntent", Document("<scan:Intent>Document</scan:Intent>"), ScanSource::Flatbed,
                   ScanMode::Gray, 300, DocumentFormat::Pdf},
        TicketCase{"PreviewIntent", Document("<scan:Intent>Preview</scan:Intent>"), ScanSource::Flatbed, ScanMode::Gray,
                   300, DocumentFormat::Png}),
    [](const testing::TestParamInfo<TicketCase>& info) { return info.param.name; });

// A document that must be refused. No expected message is kept, since the wording is left free.
struct BadCase {
    const char* name;
    std::string document;
};

class BadTicket : public testing::TestWithParam<BadCase> {};

TEST_P(BadTicket, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(ParseScanTicket(GetParam().document, FlatbedAndFeeder(), false, error));
    // A refusal must always leave a reason behind, even for an empty document.
    EXPECT_FALSE(error.empty());
}

// Most cases spoil one thing in a ticket that would otherwise pass, so the refusal can be pinned
// on it. 123 dpi lies between 50 and 1200 and is still refused, so the range alone does not
// decide. 300 and 150 dpi are each accepted elsewhere, but not together. The region starts at 2000
// and is 1000 wide, ending at 3000 three-hundredths or 10 inches, past the 8.5 inch platen, though
// the width alone would fit. TooLong holds only blanks, as many as the limit, and the surrounding
// tags take it over.
INSTANTIATE_TEST_SUITE_P(
    Tickets, BadTicket,
    testing::Values(
        BadCase{"NotXml", "<scan:ScanSettings><a>"}, BadCase{"Empty", ""}, BadCase{"OtherRoot", "<scan:ScanJob/>"},
        BadCase{"UnknownSource", Document("<pwg:InputSource>Camera</pwg:InputSource>")},
        BadCase{"UnknownMode", Document("<scan:ColorMode>CMYK32</scan:ColorMode>")},
        BadCase{"SixteenBitsNotOffered", Document("<scan:ColorMode>RGB48</scan:ColorMode>")},
        BadCase{"UnofferedResolution", Document("<scan:XResolution>123</scan:XResolution>")},
        BadCase{"UnequalResolutions",
                Document("<scan:XResolution>300</scan:XResolution><scan:YResolution>150</scan:YResolution>")},
        BadCase{"NegativeResolution", Document("<scan:XResolution>-300</scan:XResolution>")},
        BadCase{"HugeResolution", Document("<scan:XResolution>99999999999</scan:XResolution>")},
        BadCase{"UnknownFormat", Document("<pwg:DocumentFormat>image/tiff</pwg:DocumentFormat>")},
        BadCase{"Duplex", Document("<pwg:InputSource>Feeder</pwg:InputSource><scan:Duplex>true</scan:Duplex>")},
        BadCase{"RegionPastTheEdge",
                Document("<pwg:ScanRegions><pwg:ScanRegion><pwg:XOffset>2000</pwg:XOffset><pwg:Width>1000"
                         "</pwg:Width><pwg:Height>100</pwg:Height></pwg:ScanRegion></pwg:ScanRegions>")},
        BadCase{"ZeroWidth", Document("<pwg:ScanRegions><pwg:ScanRegion><pwg:Width>0</pwg:Width><pwg:Height>100"
                                      "</pwg:Height></pwg:ScanRegion></pwg:ScanRegions>")},
        BadCase{"ExternalEntity",
                "<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                "<ScanSettings><ColorMode>&e;</ColorMode></ScanSettings>"},
        BadCase{"TooLong", Document(std::string(kMaxTicketBytes, ' '))}),
    [](const testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// The ticket asks for 75 dpi so that a region wrongly measured in scan pixels would give different
// numbers.
TEST(TicketRegion, ComesInThreeHundredthsOfAnInchWhateverTheResolution) {
    std::string error;
    const auto ticket = ParseScanTicket(
        Document("<pwg:ScanRegions><pwg:ScanRegion><pwg:XOffset>150</pwg:XOffset><pwg:YOffset>300</pwg:YOffset>"
                 "<pwg:Width>1200</pwg:Width><pwg:Height>600</pwg:Height></pwg:ScanRegion></pwg:ScanRegions>"
                 "<scan:XResolution>75</scan:XResolution>"),
        FlatbedAndFeeder(), false, error);
    ASSERT_TRUE(ticket) << error;
    // The area is in millimetres: 150 / 300 inch x 25.4 = 12.7. Counted in pixels at 75 dpi it
    // would be 50.8. In the same way 300 gives 25.4, 1200 gives 101.6 and 600 gives 50.8.
    EXPECT_DOUBLE_EQ(*ticket->settings.area.left, 12.7);
    EXPECT_DOUBLE_EQ(*ticket->settings.area.top, 25.4);
    EXPECT_DOUBLE_EQ(*ticket->settings.area.width, 101.6);
    EXPECT_DOUBLE_EQ(*ticket->settings.area.height, 50.8);
}

TEST(TicketRegion, AbsentMeansTheSourcesWholeArea) {
    std::string error;
    const auto ticket = ParseScanTicket(Document(""), FlatbedAndFeeder(), false, error);
    ASSERT_TRUE(ticket) << error;
    // The size stays unset instead of being filled in with the platen's 850 by 1170, so code that
    // uses the ticket has to handle an area without a width or height.
    EXPECT_FALSE(ticket->settings.area.width);
    EXPECT_FALSE(ticket->settings.area.height);
}

TEST(TicketSource, AFeederOnlyScannerDefaultsToItsFeeder) {
    source::SettingsCatalogue catalogue = FlatbedAndFeeder();
    // With the flatbed taken out, the same empty ticket that elsewhere defaults to the platen has
    // to fall back to the feeder.
    catalogue.sources = {ScanSource::Adf};
    std::string error;
    const auto ticket = ParseScanTicket(Document(""), catalogue, false, error);
    ASSERT_TRUE(ticket) << error;
    EXPECT_EQ(ticket->settings.source, ScanSource::Adf);
    // The fallback applies only when no source is named; asking for the missing platen is refused,
    // not quietly turned into a feeder scan.
    EXPECT_FALSE(ParseScanTicket(Document("<pwg:InputSource>Platen</pwg:InputSource>"), catalogue, false, error));
}

TEST(TicketMode, SixteenBitsWhereOffered) {
    std::string error;
    // The third argument is what offers 16-bit modes. It is true only here; the other tests pass
    // false, which is why RGB48 is among the refused tickets.
    const auto ticket =
        ParseScanTicket(Document("<scan:ColorMode>Grayscale16</scan:ColorMode>"), FlatbedAndFeeder(), true, error);
    ASSERT_TRUE(ticket) << error;
    EXPECT_EQ(ticket->settings.mode, ScanMode::Gray16);
}

}  // namespace
}  // namespace tarnwick::escl
