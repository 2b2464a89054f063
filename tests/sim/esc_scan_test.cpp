// ESC image transfer: BlockHeaders, block mode from ESC 'd', ACK after every block but the final
// one, CAN, and the sheet feeder.
#include "conversation.h"

namespace tessport_sim {
namespace {

// The tests fill this by position, so the field order matters: {100, 30, 90, 40, 5} means 100 dpi,
// offset 30 across and 90 down, 40 pixels wide and 5 lines high.
struct Window {
    std::uint16_t dpi, x, y, width, height;
};

// Sends the settings an ESC host sends before a page.
void Configure(Conversation& talk, std::uint8_t colour, std::uint8_t depth, Window w, std::uint8_t linesPerBlock) {
    // A failed ASSERT returns from Configure only; the calling test runs on with the settings sent
    // so far, so the first failure reported is the one to read.
    ASSERT_TRUE(talk.Setting1('C', colour));
    ASSERT_TRUE(talk.Setting1('D', depth));
    ASSERT_TRUE(talk.Setting('R', Concat({Le16(w.dpi), Le16(w.dpi)})));
    ASSERT_TRUE(talk.Setting('H', {100, 100}));
    ASSERT_TRUE(talk.Setting('A', Concat({Le16(w.x), Le16(w.y), Le16(w.width), Le16(w.height)})));
    // Zero leaves out ESC 'd', and the scanner then sends 4-byte block headers without a line
    // count. The caller has to pass the matching blockMode to ReadBlock and ReadPage.
    if (linesPerBlock != 0) {
        ASSERT_TRUE(talk.Setting1('d', linesPerBlock));
    }
}

struct Block {
    std::uint8_t status = 0;
    std::uint16_t bytesPerLine = 0;
    std::uint16_t lines = 0;
    Bytes data;
};

// Takes the header first, then exactly the bytes it announces. blockMode must agree with whether
// ESC 'd' was sent, or data and header bytes get mixed up. A missing header, a first byte other
// than STX or missing data gives nullopt.
std::optional<Block> ReadBlock(Conversation& talk, bool blockMode) {
    auto header = talk.Receive(blockMode ? 6 : 4);
    if (!header || (*header)[0] != kStx) return std::nullopt;
    Block block;
    block.status = (*header)[1];
    block.bytesPerLine = LoadLe16(&(*header)[2]);
    // A 4-byte header has no line count, so one line is implied; loading from index 4 would read
    // past its end.
    block.lines = static_cast<std::uint16_t>(blockMode ? LoadLe16(&(*header)[4]) : 1);
    // Widening one factor keeps the product out of int arithmetic: 65535 * 65535 is 4294836225,
    // too large for a 32-bit int but not for size_t.
    auto data = talk.Receive(static_cast<std::size_t>(block.bytesPerLine) * block.lines);
    if (!data) return std::nullopt;
    block.data = *data;
    return block;
}

// Reads blocks until the final one, answering ACK after every other.
std::vector<Block> ReadPage(Conversation& talk, bool blockMode) {
    std::vector<Block> blocks;
    while (true) {
        auto block = ReadBlock(talk, blockMode);
        EXPECT_TRUE(block) << "block " << blocks.size();
        // A block that fails to arrive ends the loop, so the blocks read so far are returned and
        // the test cannot hang here.
        if (!block) break;
        blocks.push_back(*block);
        // Bit 0x20 marks the final block. Leaving before the ACK is sent lets each test decide
        // what follows the page.
        if (block->status & 0x20) break;
        EXPECT_TRUE(talk.Send({kAck}));
    }
    return blocks;
}

// Dropping the block borders lets a page be compared with the RenderScan bytes whatever its
// division into blocks.
Bytes Joined(const std::vector<Block>& blocks) {
    Bytes all;
    for (const Block& b : blocks) all.insert(all.end(), b.data.begin(), b.data.end());
    return all;
}

struct PageCase {
    const char* name;
    const char* profile;
    std::uint8_t colour;
    std::uint8_t depth;
    std::uint8_t linesPerBlock;  // 0 = no ESC 'd'
    // Line count of each block in order; the length of this list is also the expected number of
    // blocks.
    std::vector<std::uint16_t> expectedLines;
    std::uint16_t bytesPerLine;
};

class EscScanPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(EscScanPageTest, PageArrivesInBlocksThatMatchTheRenderedScan) {
    const PageCase& c = GetParam();
    // 40 pixels by 5 image lines. The line counts and bytes per line in the table below are worked
    // out for this window and have to change with it.
    const Window window{100, 30, 90, 40, 5};
    Conversation talk(c.profile);
    Configure(talk, c.colour, c.depth, window, c.linesPerBlock);
    ASSERT_TRUE(talk.Send({kEsc, 'G'}));
    std::vector<Block> blocks = ReadPage(talk, c.linesPerBlock != 0);
    // Checked with ASSERT because the loop indexes expectedLines by block number.
    ASSERT_EQ(blocks.size(), c.expectedLines.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].lines, c.expectedLines[i]) << "block " << i;
        EXPECT_EQ(blocks[i].bytesPerLine, c.bytesPerLine) << "block " << i;
        // The whole status byte is compared, so a stray bit in an earlier block fails as well as a
        // missing final mark.
        EXPECT_EQ(blocks[i].status, i + 1 == blocks.size() ? 0x20 : 0x00) << "block " << i;
    }
    // The settings come back from the device, so this render follows whatever the commands set
    // there. The line counts and bytes per line in the table are the check that does not depend on
    // the device.
    RawScan expected = RenderScan(talk.Dev().Source(), talk.Dev().CurrentScanSettings());
    EXPECT_EQ(expected.bytesPerLine, c.bytesPerLine);
    EXPECT_EQ(Joined(blocks), expected.bytes);
    // The ACK that ReadPage left out is sent now, to show that it brings neither a reply nor
    // another block.
    EXPECT_TRUE(talk.Send({kAck}));
    EXPECT_EQ(talk.Pending(), 0u) << "nothing follows the final block";
}

// With 40 pixels per line, 8-bit grey takes 40 bytes, 8-bit colour 120, 16-bit colour 240 and
// bilevel 40 / 8 = 5. The line sequence cases pack two pixels per byte, giving 20, and send 5 * 3
// = 15 lines. A block limit of 2 is below one image line of three, so it is used as it is: seven
// blocks of 2 and one of 1.
INSTANTIATE_TEST_SUITE_P(
    Pages, EscScanPageTest,
    ::testing::Values(
        PageCase{.name = "GreyB8", .profile = "esc-b8", .colour = 0x00, .depth = 8, .linesPerBlock = 2,
                 .expectedLines = {2, 2, 1}, .bytesPerLine = 40},
        PageCase{.name = "DeepColourB8", .profile = "esc-b8", .colour = 0x13, .depth = 16, .linesPerBlock = 8,
                 .expectedLines = {5}, .bytesPerLine = 240},
        PageCase{.name = "ColourB4", .profile = "esc-b4", .colour = 0x23, .depth = 8, .linesPerBlock = 4,
                 .expectedLines = {4, 1}, .bytesPerLine = 120},
        PageCase{.name = "BilevelB3WithoutBlocks", .profile = "esc-b3", .colour = 0x00, .depth = 1,
                 .linesPerBlock = 0, .expectedLines = {1, 1, 1, 1, 1}, .bytesPerLine = 5},
        // Line sequence: three lines per image line, a block of 8 keeps whole image lines (6).
        PageCase{.name = "LineSequenceB8", .profile = "esc-b8", .colour = 0x02, .depth = 3, .linesPerBlock = 8,
                 .expectedLines = {6, 6, 3}, .bytesPerLine = 20},
        PageCase{.name = "LineSequenceA5", .profile = "esc-a5", .colour = 0x01, .depth = 4, .linesPerBlock = 2,
                 .expectedLines = {2, 2, 2, 2, 2, 2, 2, 1}, .bytesPerLine = 20}),
    [](const auto& info) { return std::string(info.param.name); });

// One session, page after page: repeated, cancelled, moved and changed pages each carry the
// lines RenderScan makes for the settings of their start, whatever the scanner kept from before.
TEST(EscScanTest, PagesOfOneSessionMatchTheRenderedScanWhenRepeatedOrChanged) {
    Conversation talk("esc-b8");
    auto expectPage = [&](const char* what) {
        SCOPED_TRACE(what);
        // Rendered before ESC 'G', from the settings in force when the page starts.
        RawScan expected = RenderScan(talk.Dev().Source(), talk.Dev().CurrentScanSettings());
        ASSERT_TRUE(talk.Send({kEsc, 'G'}));
        EXPECT_EQ(Joined(ReadPage(talk, true)), expected.bytes);
    };
    const Window window{50, 30, 190, 90, 40};  // fine lines and the wedge
    Configure(talk, 0x13, 8, window, 7);
    expectPage("first page");
    expectPage("the same page again");

    // 40 lines in blocks of 7 make six blocks, so the first is not final and the CAN arrives in
    // place of its ACK.
    ASSERT_TRUE(talk.Send({kEsc, 'G'}));
    ASSERT_TRUE(ReadBlock(talk, true));
    EXPECT_EQ(talk.Answer({kCan}), kAck);
    expectPage("after a cancelled page");

    ASSERT_TRUE(talk.Setting1('K', 1));
    expectPage("mirrored");
    // The columns, resolution and colour stay as before and only the rows differ. Configure does
    // not send ESC 'K', and the reference follows the mirror setting the device holds.
    Configure(talk, 0x13, 8, {50, 30, 20, 90, 60}, 7);
    expectPage("other rows");
    Configure(talk, 0x02, 4, window, 9);
    expectPage("line sequence at depth 4");
    ASSERT_EQ(talk.Esc('@'), kAck);
    Configure(talk, 0x00, 1, window, 7);
    expectPage("after a reset, bilevel");
}

TEST(EscScanTest, CancelIsAnsweredWithAckAndEndsThePage) {
    Conversation talk("esc-b8");
    // Ten lines in blocks of 2, so four blocks are still to come when the page is cancelled.
    Configure(talk, 0x00, 8, {100, 0, 0, 16, 10}, 2);
    ASSERT_TRUE(talk.Send({kEsc, 'G'}));
    ASSERT_TRUE(ReadBlock(talk, true));
    EXPECT_EQ(talk.Answer({kCan}), kAck);
    // An ACK after the cancel must not bring the next block.
    EXPECT_TRUE(talk.Send({kAck}));
    EXPECT_EQ(talk.Pending(), 0u);
    // The scanner takes commands again.
    EXPECT_EQ(talk.Esc('@'), kAck);
}

TEST(EscScanTest, LineTooLongForTheBlockHeaderIsRefusedWithAnEmptyFinalBlock) {
    Conversation talk("esc-b8,area=a3");
    // 12000 pixels * 3 colours * 2 bytes is 72000, above the 65535 that the 16-bit length field
    // can hold. At 1200 dpi the window is 10 inches wide, hence the A3 area in the profile.
    Configure(talk, 0x13, 16, {1200, 0, 0, 12000, 4}, 4);  // 72000 bytes per line
    ASSERT_TRUE(talk.Send({kEsc, 'G'}));
    auto header = talk.Receive(6);
    ASSERT_TRUE(header);
    // 0xA0 joins the error bit 0x80 with the final bit 0x20; the length and line count are zero,
    // so no data follows.
    EXPECT_EQ(*header, Bytes({kStx, 0xA0, 0, 0, 0, 0}));
    EXPECT_EQ(talk.Pending(), 0u);
}

class SheetFeederTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with two sheets.
    Conversation talk{"esc-b8,adf,sheets=2"};
};

TEST_F(SheetFeederTest, FeedIsAcknowledgedWhileSheetsRemain) {
    EXPECT_EQ(talk.Answer({kEm}), kAck);
    EXPECT_EQ(talk.Answer({kEm}), kAck);
    EXPECT_EQ(talk.Answer({kEm}), kNak);
    // FF is acknowledged even with no sheet left, unlike EM.
    EXPECT_EQ(talk.Answer({kFf}), kAck);
    EXPECT_EQ(talk.Dev().SheetsLeft(), 0u);
}

TEST_F(SheetFeederTest, ScanningFromTheFeederTakesASheetAndAnEmptyFeederSendsAZeroLineBlock) {
    Configure(talk, 0x00, 8, {100, 0, 0, 16, 3}, 8);
    ASSERT_TRUE(talk.Setting1('e', 1));
    // Fed by the host, then two pages: the second takes the last sheet by itself.
    ASSERT_EQ(talk.Answer({kEm}), kAck);
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(talk.Send({kEsc, 'G'}));
        // Three lines fit in one block of 8, so the page is a single final block and ReadPage
        // sends no ACK.
        std::vector<Block> blocks = ReadPage(talk, true);
        ASSERT_EQ(blocks.size(), 1u) << "page " << page;
        EXPECT_EQ(blocks[0].lines, 3u);
    }
    EXPECT_EQ(talk.Dev().SheetsLeft(), 0u);
    ASSERT_TRUE(talk.Send({kEsc, 'G'}));
    auto header = talk.Receive(6);
    ASSERT_TRUE(header);
    // The header is read directly because only its line count matters here. The next command is
    // accepted without an ACK for this block.
    EXPECT_EQ(LoadLe16(&(*header)[4]), 0u) << "zero lines: the feeder is empty";
    auto status = talk.EscRequest('f');
    ASSERT_TRUE(status);
    // 0xC8 is 0x80 installed, 0x40 selected and 0x08 paper out.
    EXPECT_EQ(status->data[1], 0xC8) << "installed, selected, paper out";
    // The flatbed still scans.
    ASSERT_TRUE(talk.Setting1('e', 0));
    ASSERT_TRUE(talk.Send({kEsc, 'G'}));
    EXPECT_EQ(ReadPage(talk, true).size(), 1u);
}

}  // namespace
}  // namespace tessport_sim
