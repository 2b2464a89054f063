// ESC command set: identity, model, status replies, command availability by level, settings.
#include "conversation.h"

namespace tessport_sim {
namespace {

// Drives simulated scanners through Conversation and checks the bytes they answer to ESC commands,
// and to a few FS ones. A profile string picks the level and options of a device. A request
// returns a header and data; a setting takes two steps, the letter and then its parameters, each
// acknowledged. The table tests open a new Conversation for each case, so settings and unread
// bytes do not carry over, while the window, reset and open-sequence tests depend on the order of
// exchanges on one connection.
struct IdentityCase {
    const char* profile;
    std::uint8_t fsBit;
    char letter;
    char digit;
    std::uint16_t top;
    std::uint16_t width;
    std::uint16_t height;
};

TEST(EscConversationTest, IdentityReplyCarriesLevelResolutionsAreaAndTheFsBit) {
    const IdentityCase cases[] = {
        {"", 0x00, 'B', '8', 1200, 10200, 14040},
        {"esc-b3", 0x00, 'B', '3', 300, 2550, 3510},
        {"esc-a5,dpi=2400,area=a3", 0x00, 'A', '5', 2400, 28080, 39696},
        {"fs-b6", 0x02, 'B', '6', 600, 5100, 7020},
        {"tq-5800x", 0x02, 'B', '8', 400, 3400, 4680},
    };
    for (const IdentityCase& c : cases) {
        Conversation talk(c.profile);
        ASSERT_TRUE(talk.Ok()) << talk.Error();
        auto reply = talk.EscRequest('I');
        ASSERT_TRUE(reply) << c.profile;
        EXPECT_EQ(reply->status & 0x02, c.fsBit) << c.profile;
        const Bytes& d = reply->data;
        ASSERT_GE(d.size(), 10u);
        // The data is two level bytes, n resolution entries of three bytes and a five-byte area
        // entry, 3n + 7 in all. Each entry starts with one byte before its little-endian values,
        // so resolution i is at 3i + 3, width at 3n + 3 and height at 3n + 5. The area is in
        // pixels at the top resolution: 8.5 in at 1200 dpi is 10200.
        ASSERT_EQ((d.size() - 7) % 3, 0u) << c.profile;
        const std::size_t n = (d.size() - 7) / 3;
        EXPECT_EQ(d[0], c.letter);
        EXPECT_EQ(d[1], c.digit);
        EXPECT_EQ(LoadLe16(&d[3]), 50u) << c.profile;
        EXPECT_EQ(LoadLe16(&d[3 * (n - 1) + 3]), c.top) << c.profile;
        for (std::size_t i = 1; i < n; ++i) EXPECT_LT(LoadLe16(&d[3 * i]), LoadLe16(&d[3 * i + 3])) << c.profile;
        EXPECT_EQ(LoadLe16(&d[3 * n + 3]), c.width) << c.profile;
        EXPECT_EQ(LoadLe16(&d[3 * n + 5]), c.height) << c.profile;
        EXPECT_LE(d.size(), 150u) << "must fit the driver's reply buffer";
    }
}

TEST(EscConversationTest, ModelReplyHoldsTheBlankPaddedNameAtOffsetEight) {
    const std::pair<const char*, const char*> cases[] = {
        {"tq-4200", "SCANNER TQ-4200 "}, {"tq-420xr", "TQ-420XR        "}, {"esc-b8", "SIM SCANNER B8  "}};
    for (const auto& [profile, name] : cases) {
        Conversation talk(profile);
        auto reply = talk.EscRequest('?');
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->data.size(), 24u);
        // The string runs to the end of the 24 bytes, so all 16 name characters are compared,
        // padding blanks included.
        EXPECT_EQ(std::string(reply->data.begin() + 8, reply->data.end()), name);
    }
}

TEST(EscConversationTest, StatusRequestIsAHeaderWithoutData) {
    Conversation talk("esc-b8,status=0x80");
    // The header announces a length of zero, yet Request still reads that many bytes, so the
    // device's Read must succeed for a count of 0 or no reply comes back.
    auto reply = talk.EscRequest('F');
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 0x80);
    EXPECT_TRUE(reply->data.empty());
}

struct AvailabilityCase {
    const char* profile;
    char letter;
    bool known;
};

TEST(EscConversationTest, CommandsAreKnownFromTheLevelsThatUseThem) {
    const AvailabilityCase cases[] = {
        {"esc-b3", 'd', false}, {"esc-b4", 'd', true},  {"esc-a5", 'd', true},  {"esc-b3", 'f', false},
        {"esc-b4", 'f', true},  {"esc-b3", 'z', false}, {"fs-b3", 'z', true},   {"esc-b4", 'K', false},
        {"esc-b5", 'K', true},  {"esc-b5", 's', false}, {"esc-a5", 's', true},  {"esc-a5", 'm', false},
        {"esc-a5", 'M', false}, {"esc-b3", 'M', true},  {"esc-b5", 'N', false}, {"esc-b6", 'N', true},
        {"esc-b7", 't', false}, {"esc-b8", 't', true},  {"esc-b7", 'p', false}, {"esc-b8", 'p', true},
        {"esc-b8", 'X', false}, {"esc-b8", 'W', false},
    };
    for (const AvailabilityCase& c : cases) {
        Conversation talk(c.profile);
        // A known command is acknowledged or answered with its reply.
        int answer = talk.Esc(c.letter);
        EXPECT_EQ(answer == kAck || answer == kStx, c.known) << c.profile << " ESC " << c.letter;
        // No answer at all gives -1, which the check above would accept for an unknown command.
        // This one insists on an explicit NAK.
        EXPECT_EQ(answer == kNak, !c.known) << c.profile << " ESC " << c.letter;
    }
    Conversation esc("esc-b8");
    EXPECT_EQ(esc.Fs('I'), kNak) << "an ESC-only scanner refuses FS commands";
    EXPECT_EQ(esc.Answer({0x41}), kNak) << "a stray byte";
}

// Setting is true only if both the letter and the parameters are acknowledged, so accepted = false
// covers a refusal at either step.
struct SettingCase {
    const char* profile;
    char letter;
    Bytes parameters;
    bool accepted;
};

// Cases come in pairs around a limit. R takes two 16-bit values, so 2 bytes are too few, and 2400
// is above this profile's 1200 dpi. z takes a selector and 256 entries: 257 bytes of 'R' pass
// because the first is a valid selector, while 256 are one short. For e, value 1 needs an option
// unit, and 2 and 3 need an ADF with the matching capability.
TEST(EscConversationTest, SettingsCheckLengthAndValue) {
    const SettingCase cases[] = {
        {"esc-b8", 'C', {0x13}, true},
        {"esc-b8", 'C', {0x55}, false},
        {"esc-b8", 'C', {0x13, 0x00}, false},
        {"esc-b8", 'D', {12}, true},
        {"esc-b8", 'D', {7}, false},
        {"esc-b8", 'R', Concat({Le16(1200), Le16(1200)}), true},
        {"esc-b8", 'R', Concat({Le16(2400), Le16(300)}), false},
        {"esc-b8", 'R', Le16(300), false},
        {"tq-4200", 'R', Concat({Le16(600), Le16(600)}), true},
        {"esc-b6,dpi=300", 'R', Concat({Le16(600), Le16(600)}), false},
        {"esc-b8", 'H', {100, 100}, true},
        {"esc-b8", 'H', {20, 100}, false},
        {"esc-b8", 'K', {1}, true},
        {"esc-b8", 'K', {2}, false},
        {"esc-b8", 'd', {0}, false},
        {"esc-b8", 'z', Bytes(257, 'R'), true},
        {"esc-b8", 'z', Bytes(257, 'X'), false},
        {"esc-b8", 'z', Bytes(256, 'R'), false},
        {"esc-b8", 'm', Bytes(9, 0), true},
        {"esc-b8", 'e', {0}, true},
        {"esc-b8", 'e', {1}, false},
        {"esc-b8,tpu", 'e', {1}, true},
        {"esc-b8,tpu", 'e', {2}, false},
        {"esc-b8,adf", 'e', {2}, false},
        {"esc-b8,adf-cap1", 'e', {2}, true},
        {"esc-b8,adf-cap1", 'e', {3}, false},
        {"esc-b8,adf-caps", 'e', {3}, true},
    };
    for (const SettingCase& c : cases) {
        Conversation talk(c.profile);
        EXPECT_EQ(talk.Setting(c.letter, c.parameters), c.accepted)
            << c.profile << " ESC " << c.letter << " with " << c.parameters.size() << " bytes";
    }
}

TEST(EscConversationTest, WindowMustLieInTheSelectedAreaAtTheScanResolution) {
    Conversation talk("esc-b8,dpi=1200,area=a4,tpu");  // main 8.5 x 11.7 in, TPU 8 x 10 in
    // Resolution and zoom come before the window, which is checked against both. At 300 dpi the
    // main area is 2550 x 3510 pixels.
    ASSERT_TRUE(talk.Setting('R', Concat({Le16(300), Le16(300)})));
    ASSERT_TRUE(talk.Setting('H', {100, 100}));
    EXPECT_TRUE(talk.Setting('A', Concat({Le16(0), Le16(0), Le16(2550), Le16(3510)})));
    // Offset plus size must stay inside the area: 1 + 2550 passes the right edge by one pixel, and
    // 3000 + 511 below passes the bottom by one. A zero width is refused too.
    EXPECT_FALSE(talk.Setting('A', Concat({Le16(1), Le16(0), Le16(2550), Le16(3510)})));
    EXPECT_FALSE(talk.Setting('A', Concat({Le16(0), Le16(3000), Le16(10), Le16(511)})));
    EXPECT_FALSE(talk.Setting('A', Concat({Le16(0), Le16(0), Le16(0), Le16(10)})));
    ScanSettings kept = talk.Dev().CurrentScanSettings();
    EXPECT_EQ(kept.width, 2550u) << "a refused window leaves the last one";
    ASSERT_TRUE(talk.Setting1('e', 1));
    // The limits follow the selected unit: the TPU allows only 8 x 300 = 2400 by 10 x 300 = 3000,
    // so the full main window no longer fits.
    EXPECT_FALSE(talk.Setting('A', Concat({Le16(0), Le16(0), Le16(2550), Le16(3510)})));
    EXPECT_TRUE(talk.Setting('A', Concat({Le16(0), Le16(0), Le16(2400), Le16(3000)})));
    // Zoom counts: 300 dpi at 200 % is 600 dpi.
    ASSERT_TRUE(talk.Setting1('e', 0));
    ASSERT_TRUE(talk.Setting('H', {200, 200}));
    EXPECT_TRUE(talk.Setting('A', Concat({Le16(0), Le16(0), Le16(5100), Le16(7020)})));
}

TEST(EscConversationTest, ParameterBytesMustComeInAWriteOfTheirOwn) {
    Conversation talk("esc-b8");
    ASSERT_TRUE(talk.Send({kEsc, 'C', 0x13}));
    // ESC C is acknowledged, but 0x13 in the same write is refused as a stray byte, although it is
    // a valid colour code when sent separately. The colour code therefore keeps its default.
    EXPECT_EQ(talk.Receive(2), Bytes({kAck, kNak}));
    EXPECT_EQ(talk.Dev().CurrentScanSettings().colourCode, 0x00);
}

TEST(EscConversationTest, ResetAnswersAckAndRestoresDefaults) {
    Conversation talk("esc-b8");
    ASSERT_TRUE(talk.Setting1('C', 0x13));
    ASSERT_TRUE(talk.Setting1('K', 1));
    ASSERT_TRUE(talk.Setting('z', Concat({{'M'}, Bytes(256, 7)})));
    // Colour, mirror and the mono table were moved off their defaults first, so the checks below
    // show that the reset undoes them. The default window is the full width, 8.5 in x 300 dpi =
    // 2550.
    EXPECT_EQ(talk.Esc('@'), kAck);
    ScanSettings s = talk.Dev().CurrentScanSettings();
    EXPECT_EQ(s.colourCode, 0x00);
    EXPECT_FALSE(s.mirror);
    EXPECT_FALSE(s.tone.loaded[ToneSettings::kMono]);
    EXPECT_EQ(s.xDpi, 300.0);
    EXPECT_EQ(s.width, 2550u);
}

struct ExtStatusCase {
    const char* profile;
    bool selectOption;
    Bytes expectedStart;  // bytes 0..10
};

// Byte 0 is the main status, byte 1 the ADF status with its width and height in bytes 2 to 5, and
// byte 6 the TPU status with its size in bytes 7 to 10, all sizes low byte first: 0xEC, 0x13 is
// 0x13EC = 5100. In byte 1, 0x80 means fitted and 0x40 selected. An ADF reports its size even when
// not selected.
TEST(EscConversationTest, ExtendedStatusReportsTheOptionUnitItsCapabilitiesAndPaper) {
    const ExtStatusCase cases[] = {
        {"esc-b8,dpi=600", false, {0x00, 0x00, 0, 0, 0, 0, 0x00, 0, 0, 0, 0}},
        // ADF area 8.5 x 14 in at 600 dpi: 5100 x 8400.
        {"esc-b8,dpi=600,adf", false, {0x00, 0x80, 0xEC, 0x13, 0xD0, 0x20, 0x00, 0, 0, 0, 0}},
        {"esc-b8,dpi=600,adf-cap1", false, {0x20, 0x80, 0xEC, 0x13, 0xD0, 0x20, 0x00, 0, 0, 0, 0}},
        {"esc-b8,dpi=600,adf-caps", true, {0x30, 0xC0, 0xEC, 0x13, 0xD0, 0x20, 0x00, 0, 0, 0, 0}},
        // A5 in the feeder: 583 x 827 hundredths at 600 dpi = 3498 x 4962.
        {"esc-b8,dpi=600,adf,paper=a5", true, {0x00, 0xC0, 0xAA, 0x0D, 0x62, 0x13, 0x00, 0, 0, 0, 0}},
        // Selected but empty feeder: paper-out bit 3.
        {"esc-b8,dpi=600,adf,sheets=0", true, {0x00, 0xC8, 0xEC, 0x13, 0xD0, 0x20, 0x00, 0, 0, 0, 0}},
        // TPU 8 x 10 in at 600 dpi: 4800 x 6000.
        {"esc-b8,dpi=600,tpu", true, {0x00, 0x00, 0, 0, 0, 0, 0xC0, 0xC0, 0x12, 0x70, 0x17}},
        {"esc-b8,main-status=0x80,adf-status=0x46,tpu-status=0x02", false,
         {0x80, 0x46, 0, 0, 0, 0, 0x02, 0, 0, 0, 0}},
    };
    for (const ExtStatusCase& c : cases) {
        Conversation talk(c.profile);
        if (c.selectOption) {
            ASSERT_TRUE(talk.Setting1('e', 1)) << c.profile;
        }
        auto reply = talk.EscRequest('f');
        ASSERT_TRUE(reply) << c.profile;
        ASSERT_LE(reply->data.size(), 76u) << "must fit the utility page's buffer";
        ASSERT_GE(reply->data.size(), 11u);
        EXPECT_EQ(Bytes(reply->data.begin(), reply->data.begin() + 11), c.expectedStart) << c.profile;
    }
}

TEST(EscConversationTest, FocusIsSetMeasuredAndReported) {
    struct Case {
        const char* profile;
        std::uint8_t sent;
        Bytes report;
    };
    // The report is a result byte and a position. A sent position comes back unchanged, while 0xFF
    // asks the scanner to measure. Profile offsets count from 64, so focus=-10 reports 54; a
    // failed measurement sets the result to 1 and reports 64.
    const Case cases[] = {
        {"esc-b8", 74, {0x00, 74}},
        {"esc-b8", 0xFF, {0x00, 0x50}},
        {"esc-b8,focus=-10", 0xFF, {0x00, 54}},
        {"esc-b8,focus-fail", 0xFF, {0x01, 64}},
    };
    for (const Case& c : cases) {
        Conversation talk(c.profile);
        ASSERT_TRUE(talk.Setting1('p', c.sent)) << c.profile;
        auto reply = talk.EscRequest('q');
        ASSERT_TRUE(reply) << c.profile;
        EXPECT_EQ(reply->data, c.report) << c.profile;
    }
}

}  // namespace
}  // namespace tessport_sim

namespace tessport_sim {
namespace {

// The exchanges a driver makes when it opens a scanner, one after another on one connection.
TEST(OpenSequenceTest, EscAndFsOpenSequencesAnswerInTurn) {
    const char* escProfiles[] = {"esc-b3", "esc-b4", "esc-b5", "esc-b6", "esc-b7", "esc-b8", "esc-a5", "tq-31200,adf"};
    for (const char* profile : escProfiles) {
        Conversation talk(profile);
        EXPECT_EQ(talk.Esc('@'), kAck) << profile;
        auto model = talk.EscRequest('?');
        auto identity = talk.EscRequest('I');
        ASSERT_TRUE(model && identity) << profile;
        // Level 3 scanners such as esc-b3 do not know ESC f and would answer NAK, which Request
        // turns into no reply.
        if (talk.Dev().Profile().CommandLevel() >= 2) {
            auto status = talk.EscRequest('f');
            ASSERT_TRUE(status) << profile;
            EXPECT_EQ(status->data[1] & 0x80, talk.Dev().Profile().optionUnit == OptionUnit::Adf ? 0x80 : 0) << profile;
        }
        // Pending reads until nothing is left, so zero shows that no reply was longer than its
        // header announced.
        EXPECT_EQ(talk.Pending(), 0u) << profile;
    }
    const char* fsProfiles[] = {"fs-b3", "fs-b6", "fs-b8,tpu", "tq-5800x"};
    for (const char* profile : fsProfiles) {
        Conversation talk(profile);
        auto probe = talk.EscRequest('I');
        ASSERT_TRUE(probe) << profile;
        EXPECT_EQ(probe->status & 0x02, 0x02) << profile;
        EXPECT_EQ(talk.Esc('@'), kAck) << profile;
        ASSERT_TRUE(talk.Send({kFs, 'I'}));
        auto identity = talk.Receive(80);
        ASSERT_TRUE(identity) << profile;
        EXPECT_EQ((*identity)[0], 'B') << profile;
        ASSERT_TRUE(talk.Send({kFs, 'F'}));
        auto status = talk.Receive(16);
        ASSERT_TRUE(status) << profile;
        EXPECT_EQ((*status)[2], talk.Dev().Profile().optionUnit == OptionUnit::Tpu ? 0x80 : 0) << profile;
        EXPECT_EQ(talk.Pending(), 0u) << profile;
    }
}

}  // namespace
}  // namespace tessport_sim
