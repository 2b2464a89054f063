// The settings sent on a page's first AcquireImage: tone curves, colour matrix and the FS 'W'
// parameter block, byte by byte.
#include <functional>
#include <vector>

#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

// Basic resolution 100: an area of 2000 x 3000 pixels is 20 x 30 inches.
IdentityFields SettingsIdentity() {
    IdentityFields identity;
    identity.basicResolution = 100;
    identity.main = {2000, 3000};
    identity.adf = {1500, 2500};
    identity.tpu = {800, 1000};
    return identity;
}

class FsSettingsTest : public FsEngineTest {
protected:
    void SetUp() override {
        FsEngineTest::SetUp();
        for (int i = 0; i < 256; ++i) {
            record_.toneR[i] = static_cast<std::uint8_t>(i);
            record_.toneG[i] = static_cast<std::uint8_t>(255 - i);
            record_.toneB[i] = static_cast<std::uint8_t>(i ^ 0x5A);
        }
        for (int i = 0; i < 9; ++i) record_.colourMatrix[i] = static_cast<std::uint8_t>(0x10 + i);
    }

    // Prepares the page, lets its settings be accepted and stops at the scan start (the
    // scanner does not answer FS 'G' and then not FS 'F' either). Returns what was sent.
    Bytes SendSettings(int escExchanges, std::uint32_t layout = 1) {
        Prepare(layout);
        ScriptReset();
        AcceptSettings(escExchanges);
        std::vector<std::uint8_t> out;
        Acquire(out, 1u << 20, 3);
        EXPECT_EQ(info_.status, 2u);
        EXPECT_EQ(engine_->GetScanError(), 7);
        EXPECT_EQ(ScriptPendingReply(), 0u);
        return Written();
    }

    Bytes Tail(const ParamBlock& block) const { return Concat({Fs('W'), block.Encode(), Fs('G'), Fs('F')}); }
};

struct PageCase {
    const char* name;
    std::function<void(ScannerRecord&)> setUp;
    std::uint32_t layout;
    int escExchanges;
    std::function<Bytes(const ScannerRecord&)> escSent;  // the ESC exchanges before FS 'W'
    ParamBlock block;
};

Bytes NoEsc(const ScannerRecord&) { return {}; }

TEST_F(FsSettingsTest, RepresentativePages) {
    const PageCase cases[] = {
        {"grey",
         [](ScannerRecord& r) {
             r.pixelType = 2;
             r.resolution = 300;
             r.zoomPercent = 100;
             r.imageWidth = 5100;
             r.imageHeight = 40;
             r.areaLeft = 10;
             r.areaTop = 20;
             r.gammaX100 = 220;
             r.brightness = 1000;
             r.sharpness = -999;
             r.commandGByte = 0x1234;
             r.halftoneIndex = 4;
             r.threshold = 0x0123;
         },
         1, 0, NoEsc,
         // A 5100-pixel grey line takes 5104 bytes of the 65280-byte block: 12 lines.
         {300, 30, 60, 5100, 40, 0x00, 8, 0, 0x34, 12, 0x02, 3, 0, 0x80, 0x23, 0, 0xFF, 0, 0}},
        {"colour with tone curves and matrix",
         [](ScannerRecord& r) {
             r.pixelType = 5;
             r.resolution = 100;
             r.zoomPercent = 200;
             r.imageWidth = 100;
             r.imageHeight = 10;
             r.downloadTone = 1;
             r.gammaForTables = 0x0105;
             r.downloadMatrix = 1;
             r.brightness = 999;
             r.halftoneThreeFlag = 1;
             r.commandSFlag = 1;
             r.threshold = -1;
             r.mirror = 1;
         },
         1, 4,
         [](const ScannerRecord& r) {
             return Concat({ToneCurve('R', r.toneR), ToneCurve('G', r.toneG), ToneCurve('B', r.toneB),
                            Esc('m'), Bytes(r.colourMatrix, r.colourMatrix + 9)});
         },
         // 104 x 3 bytes a line: 209 lines; no brightness with tone curves.
         {200, 0, 0, 100, 10, 0x13, 8, 0, 0, 209, 0x05, 0, 1, 3, 0, 2, 0, 1, 0}},
        {"colour delivered in the other order",
         [](ScannerRecord& r) {
             r.pixelType = 5;
             r.resolution = 100;
             r.zoomPercent = 100;
             r.imageWidth = 16;
             r.imageHeight = 1;
         },
         2, 0, NoEsc, {100, 0, 0, 16, 1, 0x23, 8, 0, 0, 255, 0x02, 0, 0, 0x01, 0, 0, 0, 0, 0}},
        {"single channel with M",
         [](ScannerRecord& r) {
             r.pixelType = 2;
             r.resolution = 100;
             r.zoomPercent = 100;
             r.imageWidth = 200;
             r.imageHeight = 5;
             r.dropoutMode = 1;
             r.dropoutChannel = 2;
             r.downloadTone = 1;
             r.downloadMatrix = 1;  // no matrix in single-channel mode
             r.gammaForTables = 3;
             r.halftoneIndex = 12;  // past the table: row 0
             r.threshold = -1;
         },
         1, 1, [](const ScannerRecord& r) { return ToneCurve('M', r.toneR); },
         {100, 0, 0, 200, 5, 0x20, 8, 0, 0, 255, 0x03, 0, 0, 0x01, 0, 0, 0, 0, 0}},
        {"threshold from the 110 rule",
         [](ScannerRecord& r) {
             r.pixelType = 0;
             r.resolution = 100;
             r.zoomPercent = 100;
             r.imageWidth = 101;
             r.imageHeight = 7;
             r.threshold = -1;
             r.gammaForTables = 4;
             r.commandSFlag = 1;
             r.halftoneIndex = 9;
             r.dropoutChannel = 3;  // ignored outside single-channel mode
         },
         // 112 pixels of one bit: 14 bytes, 16 with the block rounding; 255 lines at most.
         1, 0, NoEsc, {100, 0, 0, 112, 7, 0x00, 1, 0, 0, 255, 0x02, 0, 0, 0x00, 110, 1, 0, 0, 0}},
        {"deep grey asks for 12 bits",
         [](ScannerRecord& r) {
             r.pixelType = 8;
             r.reduceDepth = 1;
             r.resolution = 100;
             r.zoomPercent = 100;
             r.imageWidth = 100;
             r.imageHeight = 3;
             r.threshold = 0x00FF;
         },
         // 112 samples of two bytes on the wire: 224 bytes a line, 291 would fit.
         1, 0, NoEsc, {100, 0, 0, 112, 3, 0x00, 12, 0, 0, 255, 0x02, 0, 0, 0x01, 0xFF, 0, 0, 0, 0}},
        {"deep colour asks for 12 bits",
         [](ScannerRecord& r) {
             r.pixelType = 7;
             r.resolution = 100;
             r.zoomPercent = 100;
             r.imageWidth = 1000;
             r.imageHeight = 3;
         },
         // 1008 pixels of six bytes: 6048 bytes a line, 10 lines.
         1, 0, NoEsc, {100, 0, 0, 1008, 3, 0x13, 12, 0, 0, 10, 0x02, 0, 0, 0x01, 0, 0, 0, 0, 0}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        record_ = ScannerRecord{};
        FreshEngine();
        OpenWith(SettingsIdentity());
        c.setUp(record_);
        const Bytes sent = SendSettings(c.escExchanges, c.layout);
        EXPECT_EQ(sent, Concat({c.escSent(record_), Tail(c.block)}));
        engine_->Close();
    }
}

TEST_F(FsSettingsTest, WindowOriginIsWrittenBackToTheRecord) {
    OpenWith(SettingsIdentity());
    record_.pixelType = 2;
    record_.resolution = 300;
    record_.zoomPercent = 50;  // 150 dpi
    record_.areaLeft = 101;    // (101 x 150 + 50) / 100 = 152
    record_.areaTop = 33;      // 50
    record_.imageWidth = 10;
    record_.imageHeight = 10;
    record_.imageLeft = record_.imageTop = 0xDEAD;
    SendSettings(0);
    const Bytes block = SentParamBlock();
    ASSERT_EQ(block.size(), 64u);
    EXPECT_EQ(block[0], 150);
    EXPECT_EQ(block[8], 152);
    EXPECT_EQ(block[12], 50);
    EXPECT_EQ(+record_.imageLeft, 152u);
    EXPECT_EQ(+record_.imageTop, 50u);
}

// Bytes 30, 31 and 33 keep the last page's value when the rules leave them alone.
TEST_F(FsSettingsTest, BlockBytesKeepTheirValueBetweenPages) {
    OpenWith(SettingsIdentity());
    record_.pixelType = 2;
    record_.resolution = 100;
    record_.zoomPercent = 100;
    record_.imageWidth = 64;
    record_.imageHeight = 4;
    record_.brightness = -1000;  // -3
    record_.threshold = 0x40;
    record_.downloadMatrix = 1;
    SendSettings(1);
    Bytes first = SentParamBlock();
    ASSERT_EQ(first.size(), 64u);
    EXPECT_EQ(first[30], 0xFD);
    EXPECT_EQ(first[31], 1);
    EXPECT_EQ(first[33], 0x40);

    record_.downloadTone = 1;  // brightness is not written
    record_.gammaForTables = 0x22;
    record_.threshold = -1;    // and no 110 rule either
    record_.dropoutMode = 1;   // colour correction untouched
    record_.dropoutChannel = 1;
    SendSettings(1);
    const Bytes second = SentParamBlock();
    ASSERT_EQ(second.size(), 64u);
    Bytes expected = first;
    expected[24] = 0x10;
    expected[29] = 0x22;
    EXPECT_EQ(second, expected);
}

TEST_F(FsSettingsTest, HeightIsClippedToTheAreaAndAWindowBelowItIsRefused) {
    struct Case {
        const char* name;
        std::uint32_t top;  // lines at 100 dpi; the area is 3000 lines high
        std::uint32_t height;
        std::uint32_t scanned;  // 0: refused, no parameter block
    };
    const Case cases[] = {
        {"inside", 100, 50, 50},
        {"reaching the bottom", 2950, 50, 50},
        {"past the bottom", 2990, 50, 10},
        {"starting at the bottom", 3000, 50, 0},
        {"starting below", 4000, 50, 0},
        {"no lines at all", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshEngine();
        OpenWith(SettingsIdentity());
        record_.pixelType = 2;
        record_.resolution = 100;
        record_.zoomPercent = 100;
        record_.imageWidth = 16;
        record_.imageHeight = c.height;
        record_.areaTop = c.top;
        Prepare();
        ScriptReset();
        AcceptSettings();
        std::vector<std::uint8_t> out;
        Acquire(out, 16, 3);
        EXPECT_EQ(info_.status, 2u);
        const Bytes block = SentParamBlock();
        if (c.scanned == 0) {
            EXPECT_EQ(engine_->GetScanError(), 22);
            EXPECT_TRUE(block.empty());
        } else {
            ASSERT_EQ(block.size(), 64u);
            EXPECT_EQ(block[20] | block[21] << 8, static_cast<int>(c.scanned));
        }
    }
}

// A buffer of one delivered line sizes the block buffer; it must hold one line of the window
// as the alignment widens it.
TEST_F(FsSettingsTest, OneLineBufferHoldsTheWidestAlignedLine) {
    struct Case {
        const char* name;
        std::uint32_t pixelType;
        std::uint32_t width;
        std::uint32_t lineBytes;
        std::uint32_t scanned;
    };
    const Case cases[] = {
        {"bi-level", 0, 129, 20, 144},
        {"deep grey", 8, 100, 200, 112},
        {"grey", 2, 101, 104, 102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshEngine();
        OpenWith(SettingsIdentity());
        record_.pixelType = c.pixelType;
        record_.resolution = 100;
        record_.zoomPercent = 100;
        record_.imageWidth = c.width;
        record_.imageHeight = 1;
        Prepare();
        ASSERT_EQ(info_.bytesPerLine, c.lineBytes);
        ScriptReset();
        AcceptSettings();
        std::vector<std::uint8_t> out;
        Acquire(out, c.lineBytes, 0);
        const Bytes block = SentParamBlock();
        ASSERT_EQ(block.size(), 64u) << "error " << engine_->GetScanError();
        EXPECT_EQ(block[16] | block[17] << 8, static_cast<int>(c.scanned));
        EXPECT_EQ(block[28], 1);
    }
}

struct OptionCase {
    const char* name;
    std::uint8_t adfStatus;
    std::uint8_t tpuStatus;
    std::uint8_t capabilities;
    std::uint8_t areaSelect;
    std::uint8_t option;  // byte 26
    std::uint8_t film;    // byte 37
    std::uint32_t width;  // byte 16, the requested 900 pixels clipped to the area
};

TEST_F(FsSettingsTest, OptionControlFilmAndTheSelectedArea) {
    const OptionCase cases[] = {
        {"main area", 0x80, 0x00, 0x20, 0, 0, 0, 900},
        {"TPU knows only on", 0x00, 0x80, 0x00, 2, 1, 0x33, 800},
        {"ADF without capability", 0x80, 0x00, 0x00, 2, 1, 0x33, 900},
        {"ADF with capability passes the value", 0x80, 0x00, 0x20, 2, 2, 0x33, 900},
        {"selection above 2 scans the option area", 0x00, 0x80, 0x00, 200, 1, 0x33, 800},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        record_ = ScannerRecord{};
        IdentityFields identity = SettingsIdentity();
        identity.adfCapabilities = c.capabilities;
        OpenWith(identity, StatusBytes(0, c.adfStatus, c.tpuStatus));
        record_.pixelType = 2;
        record_.resolution = 100;
        record_.zoomPercent = 100;
        record_.imageWidth = 900;
        record_.imageHeight = 5;
        record_.areaSelect = c.areaSelect;
        record_.filmByte = 0x33;
        SendSettings(0);
        const Bytes block = SentParamBlock();
        ASSERT_EQ(block.size(), 64u);
        EXPECT_EQ(block[26], c.option);
        EXPECT_EQ(block[37], c.film);
        EXPECT_EQ(block[16] | block[17] << 8, static_cast<int>(c.width));
        engine_->Close();
    }
}

}  // namespace
}  // namespace tarnwick::test
