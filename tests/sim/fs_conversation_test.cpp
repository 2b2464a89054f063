// FS command set: extended identity and status, the scan parameter block, the block transfer.
#include "conversation.h"

namespace tessport_sim {
namespace {

// Builds the 64-byte block that follows FS 'W': 32-bit little-endian numbers up to offset 23, then
// single-byte fields. Bytes that are not set stay zero, and tests change single fields afterwards
// to make a bad block.
struct ParamBlock {
    Bytes bytes = Bytes(64, 0);

    ParamBlock(std::uint32_t dpi, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
               std::uint8_t colour, std::uint8_t depth, std::uint8_t linesPerBlock) {
        Put(0, dpi);
        Put(4, dpi);
        Put(8, x);
        Put(12, y);
        Put(16, w);
        Put(20, h);
        bytes[24] = colour;
        bytes[25] = depth;
        bytes[28] = linesPerBlock;
        bytes[29] = 0x02;
        bytes[33] = 0x80;
    }
    // Overwrites four bytes, so the offset must be at most 60 and must not point at a single-byte
    // field whose neighbours matter.
    void Put(std::size_t offset, std::uint32_t value) { StoreLe32(&bytes[offset], value); }
};

// Two answers are needed: the first ACK accepts the command, the second accepts the contents. When
// the command is refused, && stops before the block is sent.
bool SendParams(Conversation& talk, const Bytes& block) { return talk.Fs('W') == kAck && talk.Answer(block) == kAck; }

TEST(FsConversationTest, ExtendedIdentityDescribesLevelResolutionAreasAndModel) {
    Conversation talk("fs-b8,dpi=600,adf-caps,model=SCANNER TQ-71200");
    ASSERT_TRUE(talk.Send({kFs, 'I'}));
    auto id = talk.Receive(80);
    ASSERT_TRUE(id);
    const Bytes& d = *id;
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], '8');
    EXPECT_EQ(LoadLe32(&d[4]), 600u);
    EXPECT_EQ(2 * LoadLe16(&d[8]), 50u);
    // The sizes are in pixels at the profile's 600 dpi: 5100 is 8.5 inches, 7020 is 11.7 and 8400
    // is 14.
    EXPECT_EQ(LoadLe32(&d[20]), 5100u);
    EXPECT_EQ(LoadLe32(&d[24]), 7020u);
    EXPECT_EQ(LoadLe32(&d[28]), 5100u);
    EXPECT_EQ(LoadLe32(&d[32]), 8400u);
    EXPECT_EQ(LoadLe32(&d[36]), 0u);
    EXPECT_EQ(d[44], 0x30);
    // The model is 16 characters long and so fills bytes 46 to 61 without padding.
    EXPECT_EQ(std::string(d.begin() + 46, d.begin() + 62), "SCANNER TQ-71200");
    EXPECT_EQ(talk.Pending(), 0u) << "exactly 80 bytes";
}

struct StatusCase {
    const char* profile;
    bool selectAdf;
    Bytes expected;  // bytes 0..8
};

TEST(FsConversationTest, ExtendedStatusReportsUnitsErrorsAndPaperSizes) {
    // Byte 0 carries the main status, byte 1 the feeder and byte 2 the transparency unit. 0x80 in
    // bytes 1 and 2 means installed, and other bits join it: a chosen tpu-status of 0x42 appears
    // as 0xC2.
    const StatusCase cases[] = {
        {"fs-b8", false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"fs-b8,adf,paper=a5", false, {0, 0x80, 0, 0, 0, 0x00, 0x20, 0, 0}},
        {"fs-b8,adf,paper=a3,table-paper=letter", false, {0, 0x80, 0, 0, 0, 0x80, 0x00, 0x02, 0x00}},
        {"fs-b8,adf,sheets=0,paper=a4", true, {0, 0xC8, 0, 0, 0, 0, 0, 0, 0}},
        {"fs-b8,tpu", false, {0, 0, 0x80, 0, 0, 0, 0, 0, 0}},
        {"fs-b8,tpu,main-status=0xC0,tpu-status=0x42", false, {0xC0, 0, 0xC2, 0, 0, 0, 0, 0, 0}},
    };
    for (const StatusCase& c : cases) {
        Conversation talk(c.profile);
        // The feeder is selected with ESC 'e', which the FS profiles accept too. It turns the
        // feeder byte from 0x80 into 0xC8 when there are no sheets.
        if (c.selectAdf) {
            ASSERT_TRUE(talk.Setting1('e', 1)) << c.profile;
        }
        ASSERT_TRUE(talk.Send({kFs, 'F'}));
        auto status = talk.Receive(16);
        ASSERT_TRUE(status) << c.profile;
        // Only the first nine of the 16 bytes are compared; the others just have to arrive.
        EXPECT_EQ(Bytes(status->begin(), status->begin() + 9), c.expected) << c.profile;
        EXPECT_EQ(talk.Pending(), 0u);
    }
}

TEST(FsConversationTest, ParameterBlockIsCheckedWhole) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        bool accepted;
    };
    // Each case changes one field of a block that is accepted as built, so a refusal can be put
    // down to that field. The window fills the area exactly: 850 pixels at 100 dpi are 8.5 inches,
    // and 851 is one too many.
    const Case cases[] = {
        {"as built", 0, 100, true},
        {"resolution 0", 0, 0, false},
        {"resolution above the maximum", 4, 2400, false},
        {"unknown colour code", 24, 0x55, false},
        {"unknown depth", 25, 5, false},
        {"option unit not installed", 26, 1, false},
        {"no lines per block", 28, 0, false},
        {"window beyond the area", 16, 851, false},
    };
    for (const Case& c : cases) {
        Conversation talk("fs-b8");
        ParamBlock block(100, 0, 0, 850, 1170, 0x00, 8, 10);
        // These fields are one byte wide. Writing depth 5 at offset 25 with Put would also clear
        // bytes 26 to 28, and the block would be refused for having no lines per block as well.
        if (c.offset == 24 || c.offset == 25 || c.offset == 26 || c.offset == 28) {
            block.bytes[c.offset] = static_cast<std::uint8_t>(c.value);
        } else {
            block.Put(c.offset, c.value);
        }
        EXPECT_EQ(SendParams(talk, block.bytes), c.accepted) << c.what;
    }
    Conversation talk("fs-b8");
    ASSERT_EQ(talk.Fs('W'), kAck);
    // A short block is refused at once; the device does not wait for the 64th byte.
    EXPECT_EQ(talk.Answer(Bytes(63, 0)), kNak) << "63 bytes";
}

struct FsPageCase {
    const char* name;
    std::uint8_t colour;
    std::uint8_t depth;
    std::uint16_t height;
    std::uint8_t linesPerBlock;
    // fullBytes is the size of a full block and fullBlocks counts those before the last one. The
    // last block is not in that count even when it is full. None of the sizes includes the status
    // byte.
    std::uint32_t fullBytes;
    std::uint32_t fullBlocks;
    std::uint32_t lastBytes;
};

class FsConversationPageTest : public ::testing::TestWithParam<FsPageCase> {};

TEST_P(FsConversationPageTest, PageArrivesAsStartReplyAndBlocksEachEndingInAStatusByte) {
    const FsPageCase& c = GetParam();
    Conversation talk("fs-b8");
    ASSERT_TRUE(SendParams(talk, ParamBlock(150, 10, 20, 50, c.height, c.colour, c.depth, c.linesPerBlock).bytes));
    ASSERT_TRUE(talk.Send({kFs, 'G'}));
    auto start = talk.Receive(14);
    ASSERT_TRUE(start);
    EXPECT_EQ((*start)[0], kStx);
    EXPECT_EQ((*start)[1], 0x00);
    EXPECT_EQ(LoadLe32(&(*start)[2]), c.fullBytes);
    EXPECT_EQ(LoadLe32(&(*start)[6]), c.fullBlocks);
    EXPECT_EQ(LoadLe32(&(*start)[10]), c.lastBytes);
    Bytes page;
    // Runs fullBlocks + 1 times, the extra turn being the last block.
    for (std::uint32_t i = 0; i <= c.fullBlocks; ++i) {
        const bool last = i == c.fullBlocks;
        // One byte more than the announced size, for the status byte that ends each block; it is
        // cut off again before the data joins the page.
        auto block = talk.Receive((last ? c.lastBytes : c.fullBytes) + 1);
        ASSERT_TRUE(block) << "block " << i;
        EXPECT_EQ(block->back(), 0x00);
        page.insert(page.end(), block->begin(), block->end() - 1);
        if (last) {
            EXPECT_EQ(talk.Pending(), 0u);
        } else {
            // ACK asks for the next block, so it is sent between blocks only.
            ASSERT_TRUE(talk.Send({kAck}));
        }
    }
    EXPECT_EQ(page, RenderScan(talk.Dev().Source(), talk.Dev().CurrentScanSettings()).bytes);
}

// The sizes follow from 50 pixels per line. Grey takes 50 bytes, so 8 lines make 400, and 30 lines
// are 3 * 8 + 6. Sixteen colour lines divide evenly, yet the second block counts as the last,
// giving fullBlocks 1 and not 2. Sixteen-bit colour takes 300 bytes per line, so five lines are
// 1500.
INSTANTIATE_TEST_SUITE_P(
    Pages, FsConversationPageTest,
    ::testing::Values(
        // 50 pixels grey: 3 full blocks of 8 lines, 6 lines left.
        FsPageCase{.name = "Grey", .colour = 0x00, .depth = 8, .height = 30, .linesPerBlock = 8, .fullBytes = 400,
                   .fullBlocks = 3, .lastBytes = 300},
        // Exactly two blocks.
        FsPageCase{.name = "ColourTwoBlocks", .colour = 0x13, .depth = 8, .height = 16, .linesPerBlock = 8,
                   .fullBytes = 1200, .fullBlocks = 1, .lastBytes = 1200},
        // Fits the first block: no full block, no ACK.
        FsPageCase{.name = "DeepColourOneBlock", .colour = 0x23, .depth = 16, .height = 5, .linesPerBlock = 8,
                   .fullBytes = 2400, .fullBlocks = 0, .lastBytes = 1500},
        // 75 bytes per line of 4-bit colour.
        FsPageCase{.name = "FourBitColour", .colour = 0x13, .depth = 4, .height = 9, .linesPerBlock = 4,
                   .fullBytes = 300, .fullBlocks = 2, .lastBytes = 75}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FsConversationTest, CancelAfterAFullBlockIsAnsweredWithAck) {
    Conversation talk("fs-b8");
    ASSERT_TRUE(SendParams(talk, ParamBlock(150, 0, 0, 16, 20, 0x00, 8, 4).bytes));
    ASSERT_TRUE(talk.Send({kFs, 'G'}));
    // The start reply, four lines of 16 bytes and the status byte are taken in one read. With 20
    // lines in blocks of 4, four blocks are still due when CAN is sent.
    ASSERT_TRUE(talk.Receive(14 + 64 + 1));
    EXPECT_EQ(talk.Answer({kCan}), kAck);
    EXPECT_TRUE(talk.Send({kAck}));
    EXPECT_EQ(talk.Pending(), 0u);
}

TEST(FsConversationTest, EmptyFeederRefusesTheStart) {
    Conversation talk("fs-b8,adf,sheets=0");
    ParamBlock block(150, 0, 0, 16, 20, 0x00, 8, 4);
    block.bytes[26] = 1;  // scan from the feeder
    // The block is accepted although the feeder is empty; the refusal comes only in the reply to
    // FS 'G'.
    ASSERT_TRUE(SendParams(talk, block.bytes));
    ASSERT_TRUE(talk.Send({kFs, 'G'}));
    auto start = talk.Receive(14);
    ASSERT_TRUE(start);
    // Only the error bit is tested, so other status bits may be set. No image data follows the
    // refusal.
    EXPECT_EQ((*start)[1] & 0x80, 0x80);
    EXPECT_EQ(talk.Pending(), 0u);
}

}  // namespace
}  // namespace tessport_sim
