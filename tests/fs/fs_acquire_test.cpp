// A page through InitAcquire, AcquireImage and AbortScan: the block transfer on the wire,
// the lines in the caller's buffer, AcquireInfo and the progress calls.
#include <string>
#include <vector>

#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

using Lines = std::vector<Bytes>;

// The progress callback gets nothing but the percentage, so it has no way to reach the fixture and
// records into this global instead. SetUp empties it, or one test would see the calls of another.
std::vector<std::uint32_t> g_progress;

std::int32_t TARNWICK_CALL RecordProgress(std::uint32_t percent) {
    g_progress.push_back(percent);
    return 1;
}

// Raw grey line i: every byte different from its neighbours and from the other lines'.
Bytes GreyLine(std::uint32_t i, std::uint32_t width) {
    Bytes line(width);
    for (std::uint32_t j = 0; j < width; ++j) line[j] = static_cast<std::uint8_t>(i * 31 + j + 1);
    return line;
}

Lines GreyLines(std::uint32_t count, std::uint32_t width) {
    Lines lines;
    for (std::uint32_t i = 0; i < count; ++i) lines.push_back(GreyLine(i, width));
    return lines;
}

// The scanner's side of a transfer: the start reply, then full blocks of linesPerBlock lines
// and a last block with the rest; of these blocks only the first blocksSent.
void QueueBlocks(const Lines& lines, std::uint32_t linesPerBlock, std::uint32_t blocksSent = ~0u) {
    // The first line gives the length for them all; lines of different widths would make the start
    // reply disagree with the blocks.
    const auto lineBytes = static_cast<std::uint32_t>(lines.empty() ? 0 : lines[0].size());
    const auto total = static_cast<std::uint32_t>(lines.size());
    // Rounding up and taking one off keeps a last block even when the lines divide evenly: 5 lines
    // by 2 give 2 full blocks, 4 by 2 give 1, and 3 by 3 give 0. Without the test for zero, an
    // empty page would wrap round to a huge unsigned count.
    const std::uint32_t fullBlocks = total == 0 ? 0 : (total + linesPerBlock - 1) / linesPerBlock - 1;
    // The reply announces the bytes of a full block, the number of full blocks and the bytes of
    // the last one. Five 16-byte lines by 2 give 32, 2 and 16. It describes the whole transfer
    // even when blocksSent holds some blocks back.
    Queue(StartReply(0x00, linesPerBlock * lineBytes, fullBlocks, (total - fullBlocks * linesPerBlock) * lineBytes));
    for (std::uint32_t first = 0; first < total && first / linesPerBlock < blocksSent; first += linesPerBlock) {
        Bytes data;
        for (std::uint32_t i = first; i < total && i < first + linesPerBlock; ++i) {
            data.insert(data.end(), lines[i].begin(), lines[i].end());
        }
        Queue(Block(data));
    }
}

class FsAcquireTest : public FsEngineTest {
protected:
    // The base class is set up first, since Reopen builds on it.
    void SetUp() override {
        FsEngineTest::SetUp();
        g_progress.clear();
        Reopen();
    }

    // A new engine on an opened scanner with a 20 x 30 inch area at 100 dpi.
    void Reopen() {
        FreshEngine();
        IdentityFields identity;
        identity.basicResolution = 100;
        identity.main = {2000, 3000};
        OpenWith(identity);
    }

    // A grey page whose settings are accepted and whose scanner sends these lines.
    void StartGreyPage(std::uint32_t width, std::uint32_t height, const Lines& sent, std::uint32_t linesPerBlock,
                       std::uint32_t layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, std::uint32_t blocksSent = ~0u) {
        GreyPage(width, height);
        Prepare(layout, RecordProgress);
        // Replies are used up in the order they are queued, so the answers to the settings have to
        // come before the start reply and the blocks. Swapped, the engine would take the start
        // reply for an answer to its settings.
        AcceptSettings();
        QueueBlocks(sent, linesPerBlock, blocksSent);
    }

    // What the engine wrote after the settings: FS 'G' and the block answers.
    static Bytes AfterSettings() {
        const Bytes all = Written();
        const Bytes g = Fs('G');
        // Writing the bound as i + 1 keeps the loop from running when nothing was written; size()
        // - 1 would wrap on an empty vector.
        for (std::size_t i = 0; i + 1 < all.size(); ++i) {
            if (all[i] == g[0] && all[i + 1] == g[1]) return Bytes(all.begin() + i, all.end());
        }
        // An empty result means that the start command was never sent, and it fails a comparison
        // with an expected FS 'G'.
        return {};
    }

    std::vector<std::uint8_t> out_;
};

// The slot counts whole lines from the start of the buffer, whatever layout put them there. There
// is no range check: the buffer has to hold at least (slot + 1) * lineBytes bytes.
Bytes Slot(const std::vector<std::uint8_t>& buffer, std::size_t slot, std::size_t lineBytes) {
    return Bytes(buffer.begin() + slot * lineBytes, buffer.begin() + (slot + 1) * lineBytes);
}

// ---- layout and block answers --------------------------------------------------------

struct LayoutCase {
    std::uint32_t layout;
    // True if the first line sent lands in the first slot of the call's buffer, false if it lands
    // in the last slot used.
    bool topDown;
};

class FsLayoutTest : public FsAcquireTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FsLayoutTest, LayoutPlacesTheLinesOfEachCall) {
    const LayoutCase& c = GetParam();
    const Lines lines = GreyLines(5, 16);
    StartGreyPage(16, 5, lines, 2, c.layout);
    // 58 bytes hold three 16-byte lines with 10 bytes over. With two lines to a block, the call
    // also has to stop in the middle of the second block.
    Acquire(out_, 3 * 16 + 10, TARNWICK_ACQUIRE_LARGE_BUFFER);  // three lines and a bit
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
    EXPECT_EQ(info_.linesDelivered, 3u);
    EXPECT_EQ(info_.bytesDelivered, 48u);
    EXPECT_EQ(info_.pageComplete, 0u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Slot(out_, c.topDown ? i : 2 - i, 16), lines[i]) << i;
    // Byte 48 is the first one after the three lines, and it still has the value the buffer held
    // before the call.
    EXPECT_EQ(out_[48], 0xEE);  // the rest of the buffer is left alone
}

// Layout 0 is expected to behave as bottom-up, so a caller that sets no layout gets the reversed
// order.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FsLayoutTest,
    ::testing::Values(LayoutCase{.layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .topDown = true},
                      LayoutCase{.layout = TARNWICK_LAYOUT_TOP_DOWN, .topDown = true},
                      LayoutCase{.layout = TARNWICK_LAYOUT_BOTTOM_UP, .topDown = false},
                      LayoutCase{.layout = 0, .topDown = false},
                      LayoutCase{.layout = TARNWICK_LAYOUT_BOTTOM_UP_UNROUNDED, .topDown = false}),
    [](const auto& info) { return "Layout" + std::to_string(info.param.layout); });

TEST_F(FsAcquireTest, FullBlocksAreAcknowledgedAndTheLastIsNot) {
    const Lines lines = GreyLines(5, 16);
    StartGreyPage(16, 5, lines, 2);
    const Bytes start = Fs('G');
    // Five lines by 2 arrive as blocks of 2, 2 and 1 lines. The first two reads each add an ACK
    // and the third adds nothing, which is why the last two entries are equal.
    const Bytes answers[] = {Concat({start, {kAckByte}}), Concat({start, {kAckByte}, {kAckByte}}),
                             Concat({start, {kAckByte}, {kAckByte}})};
    for (std::uint32_t call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        Acquire(out_, 2 * 16, call == 0 ? 3 : 1);
        ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
        EXPECT_EQ(AfterSettings(), answers[call]);
        EXPECT_EQ(Slot(out_, 0, 16), lines[2 * call]);
    }
    EXPECT_EQ(info_.linesDelivered, 1u);
    EXPECT_EQ(info_.pageComplete, 1u);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_NONE);
    EXPECT_EQ(ScriptPendingReply(), 0u);
    EXPECT_EQ(engine_->AbortScan(), 1);  // after the last block: nothing to do
    EXPECT_EQ(AfterSettings(), answers[2]);
}

TEST_F(FsAcquireTest, NoFullBlockMeansTheFirstReadIsTheLast) {
    const Lines lines = GreyLines(3, 16);
    // Three lines by 3 make zero full blocks; the start reply announces just a last block of 48
    // bytes.
    StartGreyPage(16, 3, lines, 3);
    Acquire(out_, 3 * 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
    EXPECT_EQ(AfterSettings(), Fs('G'));  // no ACK
    EXPECT_EQ(info_.pageComplete, 1u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Slot(out_, i, 16), lines[i]);
}

TEST_F(FsAcquireTest, BufferOfTwoAndAHalfLinesTakesTwo) {
    StartGreyPage(16, 5, GreyLines(5, 16), 5);
    // 40 / 16 leaves 8 bytes that cannot hold a line. They are not counted in bytesDelivered,
    // which covers whole lines.
    Acquire(out_, 40, TARNWICK_ACQUIRE_LARGE_BUFFER);
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
    EXPECT_EQ(info_.linesDelivered, 2u);
    EXPECT_EQ(info_.bytesDelivered, 32u);
}

TEST_F(FsAcquireTest, LastCallIsCutToTheLinesLeft) {
    StartGreyPage(16, 5, GreyLines(5, 16), 5);
    Acquire(out_, 3 * 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0}));
    Acquire(out_, 3 * 16);
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
    EXPECT_EQ(info_.linesDelivered, 2u);
    EXPECT_EQ(info_.bytesDelivered, 32u);
    EXPECT_EQ(info_.pageComplete, 1u);
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0, 60, 100}));
}

TEST_F(FsAcquireTest, ProgressBeforeEveryFifthLineOfACallAndAtTheEnd) {
    StartGreyPage(16, 24, GreyLines(24, 16), 24);
    Acquire(out_, 12 * 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    // Percentages are rounded down: 5 * 100 / 24 gives 20 and 10 * 100 / 24 gives 41.
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0, 20, 41}));  // before lines 0, 5 and 10
    Acquire(out_, 12 * 16);
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0, 20, 41, 50, 70, 91, 100}));
}

struct InitCase {
    const char* name;
    std::uint32_t pixelType;
    std::uint32_t reduce;
    std::uint32_t width;
    std::uint32_t layout;
    std::uint32_t status;
    // Expected for refused pages too. Unless the layout is the unrounded one, the length goes up
    // to a multiple of 4: 101 bilevel pixels need 13 bytes and become 16, 101 grey ones become
    // 104, and 101 pixels of 12-bit colour take 202 bytes and become 204.
    std::uint32_t bytesPerLine;
    int error;
};

class FsInitAcquireTest : public FsAcquireTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(FsInitAcquireTest, InitAcquireReportsTheLineAndThePage) {
    const InitCase& c = GetParam();
    record_.pixelType = c.pixelType;
    record_.reduceDepth = c.reduce;
    record_.imageWidth = c.width;
    record_.imageHeight = 77;
    info_ = AcquireInfo{};
    // A marker in a field that InitAcquire has to leave as it found it.
    info_.reserved4 = 0x12345678;
    engine_->InitAcquire(c.layout, nullptr, &info_);
    EXPECT_EQ(info_.status, c.status);
    EXPECT_EQ(info_.bytesPerLine, c.bytesPerLine);
    // The page size is reported even when the page is refused, as the two failing cases check.
    EXPECT_EQ(info_.pixelsPerLine, c.width);
    EXPECT_EQ(info_.imageLines, 77u);
    EXPECT_EQ(info_.reserved4, 0x12345678u);
    EXPECT_EQ(engine_->GetScanError(), c.error);
    // InitAcquire works from the record alone. The settings go to the scanner with the first
    // AcquireImage, so a refused page costs no traffic.
    EXPECT_TRUE(Written().empty());
}

// The last four cases sit on both sides of two separate limits. A width of 32752 pixels passes and
// 32753 gives the window size error. A line of 10880 * 6 = 65280 bytes passes, while 10881 pixels
// need 65286, rounded to 65288, and give the window cut error although the width itself is
// allowed.
INSTANTIATE_TEST_SUITE_P(
    Formats, FsInitAcquireTest,
    ::testing::Values(
        InitCase{.name = "BilevelRoundedTo4Bytes", .pixelType = TARNWICK_PIXEL_BILEVEL, .reduce = 0, .width = 101,
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 16,
                 .error = TARNWICK_ERROR_NONE},
        InitCase{.name = "BilevelUnrounded", .pixelType = TARNWICK_PIXEL_BILEVEL, .reduce = 0, .width = 101,
                 .layout = TARNWICK_LAYOUT_BOTTOM_UP_UNROUNDED, .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 13,
                 .error = TARNWICK_ERROR_NONE},
        InitCase{.name = "Grey", .pixelType = TARNWICK_PIXEL_GRAY8, .reduce = 0, .width = 101,
                 .layout = TARNWICK_LAYOUT_BOTTOM_UP, .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 104,
                 .error = TARNWICK_ERROR_NONE},
        InitCase{.name = "Colour", .pixelType = TARNWICK_PIXEL_RGB24, .reduce = 0, .width = 101,
                 .layout = TARNWICK_LAYOUT_BOTTOM_UP_UNROUNDED, .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 303,
                 .error = TARNWICK_ERROR_NONE},
        InitCase{.name = "Colour12Bit", .pixelType = TARNWICK_PIXEL_RGB12, .reduce = 0, .width = 101,
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 204,
                 .error = TARNWICK_ERROR_NONE},
        InitCase{.name = "DeepColourAt8Bits", .pixelType = TARNWICK_PIXEL_RGB48, .reduce = 1, .width = 101,
                 .layout = TARNWICK_LAYOUT_BOTTOM_UP_UNROUNDED, .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 303,
                 .error = TARNWICK_ERROR_NONE},
        InitCase{.name = "DeepGrey", .pixelType = TARNWICK_PIXEL_GRAY16, .reduce = 0, .width = 101,
                 .layout = TARNWICK_LAYOUT_BOTTOM_UP_UNROUNDED, .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 202,
                 .error = TARNWICK_ERROR_NONE},
        InitCase{.name = "WidestWindow", .pixelType = TARNWICK_PIXEL_GRAY8, .reduce = 0, .width = 32752,
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 32752,
                 .error = TARNWICK_ERROR_NONE},
        InitCase{.name = "LongestLine", .pixelType = TARNWICK_PIXEL_RGB48, .reduce = 0, .width = 10880,
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 65280,
                 .error = TARNWICK_ERROR_NONE},
        InitCase{.name = "TooWide", .pixelType = TARNWICK_PIXEL_GRAY8, .reduce = 0, .width = 32753,
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .status = TARNWICK_ACQUIRE_FAILED, .bytesPerLine = 32756,
                 .error = TARNWICK_ERROR_WINDOW_SIZE},
        InitCase{.name = "LineTooLong", .pixelType = TARNWICK_PIXEL_RGB48, .reduce = 0, .width = 10881,
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .status = TARNWICK_ACQUIRE_FAILED, .bytesPerLine = 65288,
                 .error = TARNWICK_ERROR_WINDOW_CUT}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- failures ------------------------------------------------------------------------

struct BlockErrorCase {
    const char* name;
    // Decides how the status reply is read: the jam case has the ADF option set, and its error
    // comes from the option's detail code.
    std::uint32_t optionKind;
    Bytes status;  // the reply to FS 'F'; empty: none
    int error;
};

class FsBlockErrorTest : public FsAcquireTest, public ::testing::WithParamInterface<BlockErrorCase> {};

TEST_P(FsBlockErrorTest, BlockStatusErrorAsksTheScannerWhy) {
    const BlockErrorCase& c = GetParam();
    record_.optionKind = c.optionKind;
    GreyPage(16, 4);
    Prepare();
    AcceptSettings();
    // One full block of two lines is announced and a last one of two, so a good first block would
    // have been answered with an ACK.
    Queue(StartReply(0x00, 32, 1, 32));
    // A block is its data followed by one status byte, here 32 + 1 bytes. The failure is therefore
    // known only after the data has been read.
    Queue(Concat({GreyLine(0, 16), GreyLine(1, 16), Bytes{0x80}}));  // a full block marked as failed
    // With an empty status nothing is queued, so the engine's question gets no answer and ends in
    // an error of its own.
    Queue(c.status);
    Acquire(out_, 64, TARNWICK_ACQUIRE_LARGE_BUFFER);
    // The call fails in all the cases, even where the scanner reports no condition and the scan
    // error stays at none. A caller has to look at the status, not just at the error code.
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), c.error);
    EXPECT_EQ(AfterSettings(), Concat({Fs('G'), Fs('F')}));  // the block is not acknowledged
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FsBlockErrorTest,
    ::testing::Values(BlockErrorCase{"DeviceErrorIsATransferError", TARNWICK_OPTION_NONE, StatusBytes(0x80),
                                     TARNWICK_ERROR_TRANSFER},
                      BlockErrorCase{"AdfJam", TARNWICK_OPTION_ADF, StatusBytes(0x00, 0xC4),
                                     TARNWICK_ERROR_OPTION_DETAIL_04},
                      BlockErrorCase{"NotReady", TARNWICK_OPTION_NONE, StatusBytes(0x40), TARNWICK_ERROR_NOT_READY},
                      BlockErrorCase{"NoCondition", TARNWICK_OPTION_NONE, StatusBytes(0x00), TARNWICK_ERROR_NONE},
                      BlockErrorCase{"StatusRequestUnanswered", TARNWICK_OPTION_NONE, {},
                                     TARNWICK_ERROR_STATUS_REQUEST}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    Bytes replies;
    // False if the scanner refused FS 'W' itself, so that the 64-byte parameter block never
    // followed.
    bool blockWritten;
    Bytes sent;  // after the parameter block
    int error;
};

class FsRefusalTest : public FsAcquireTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FsRefusalTest, RefusedSettingsAndStartGiveTheirCodes) {
    const RefusalCase& c = GetParam();
    GreyPage(16, 1);
    Prepare();
    Queue(c.replies);
    Acquire(out_, 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), c.error);
    const Bytes all = Written();
    // Two bytes of FS 'W' and 64 of the parameter block make 66; without the block the output ends
    // after 2.
    const std::size_t blockEnd = c.blockWritten ? 66 : 2;
    // This has to stop the test on a mismatch, because the ranges below would otherwise run past
    // the end of the output.
    ASSERT_EQ(all.size(), blockEnd + c.sent.size());
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 2), Fs('W'));
    EXPECT_EQ(Bytes(all.begin() + static_cast<long>(blockEnd), all.end()), c.sent);
}

// After a refused start the engine asks for the status once and sends nothing more.
const Bytes kStartAndStatus = Concat({Fs('G'), Fs('F')});

// A condition in the status reply decides the code, so 0x40 gives not ready. Without one the start
// still counts as refused and gives the device error, unlike a failed block, where the error stays
// at none. A reply that begins with 0x15 instead of STX is treated in the same way as one with the
// 0x80 status.
INSTANTIATE_TEST_SUITE_P(
    Replies, FsRefusalTest,
    ::testing::Values(
        RefusalCase{"FsWRefused", {kNakByte}, false, {}, TARNWICK_ERROR_DEVICE},
        RefusalCase{"ParameterBlockRefused", {kAckByte, kNakByte}, true, {}, TARNWICK_ERROR_DEVICE},
        RefusalCase{"StartRefusedScannerNotReady",
                    Concat({{kAckByte, kAckByte}, StartReply(0x80, 0, 0, 16), StatusBytes(0x40)}), true,
                    kStartAndStatus, TARNWICK_ERROR_NOT_READY},
        RefusalCase{"StartRefusedWithoutACondition",
                    Concat({{kAckByte, kAckByte}, StartReply(0x80, 0, 0, 16), StatusBytes(0)}), true,
                    kStartAndStatus, TARNWICK_ERROR_DEVICE},
        RefusalCase{"StartReplyWithoutStx",
                    Concat({{kAckByte, kAckByte}, Bytes{0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0},
                            StatusBytes(0)}),
                    true, kStartAndStatus, TARNWICK_ERROR_DEVICE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FsAcquireTest, BufferShorterThanALineIsRefusedWithError1) {
    GreyPage(16, 1);
    Prepare();
    // One byte less than the 16-byte line, so not even one line fits. The check comes before the
    // settings are sent, and the scanner sees nothing of the page.
    Acquire(out_, 15, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_EMPTY_LINE);
    EXPECT_TRUE(Written().empty());
}

TEST_F(FsAcquireTest, EmptyLineIsRefusedAndReported) {
    GreyPage(0, 10);
    info_.status = TARNWICK_ACQUIRE_OK;  // what an earlier page left there
    info_.bytesPerLine = 99;
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info_);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(info_.bytesPerLine, 99u);  // nothing else is written
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_EMPTY_LINE);
    // The refused InitAcquire leaves no page behind, so even a roomy buffer gets nothing.
    Acquire(out_, 1024, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_TRUE(Written().empty());
}

// ---- abort ---------------------------------------------------------------------------

TEST_F(FsAcquireTest, AbortWithBlocksLeftCancelsAtTheNextFullBlock) {
    StartGreyPage(16, 10, GreyLines(10, 16), 2, 1, 2);  // four full blocks and a last one; two sent
    Acquire(out_, 2 * 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
    Queue({kAckByte});  // the scanner's answer to CAN
    const std::uint32_t pendingBefore = ScriptPendingReply();
    EXPECT_EQ(engine_->AbortScan(), 1);
    // The ACK belongs to the block the first call read. The abort reads the next full block and
    // answers it with CAN in place of an ACK, since an answer is due only after a block.
    EXPECT_EQ(AfterSettings(), (Bytes{0x1C, 'G', kAckByte, kCanByte}));
    // The block is 32 data bytes and a status byte. Both it and the answer to CAN have to be taken
    // off the line, or the next command would read them as its own reply.
    EXPECT_EQ(pendingBefore - ScriptPendingReply(), 33u + 1u);  // one block and the ACK
    EXPECT_EQ(engine_->AbortScan(), 1);  // nothing left
    EXPECT_EQ(AfterSettings(), (Bytes{0x1C, 'G', kAckByte, kCanByte}));
    Acquire(out_, 2 * 16);  // the page cannot go on
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    // The cancelled page stays cancelled: asking for more lines fails instead of starting a new
    // transfer.
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_TRANSFER);
}

TEST_F(FsAcquireTest, AbortWithOnlyTheLastBlockLeftReadsItWithoutCancel) {
    // Four lines by 2 make one full block, taken by the first call, and a last one that is still
    // to come.
    StartGreyPage(16, 4, GreyLines(4, 16), 2);
    Acquire(out_, 2 * 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(engine_->AbortScan(), 1);
    // A last block is not answered, so there is no point at which CAN could be sent. The abort
    // just reads the block, which leaves the line empty for the next command.
    EXPECT_EQ(AfterSettings(), (Bytes{0x1C, 'G', kAckByte}));
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

TEST_F(FsAcquireTest, AbortWhoseCancelIsNotAcknowledgedFails) {
    StartGreyPage(16, 10, GreyLines(10, 16), 2, 1, 2);
    Acquire(out_, 2 * 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    // The same transfer as in the successful abort, but CAN is met with a NAK; the block has been
    // read by then, yet the abort reports 0.
    Queue({kNakByte});
    EXPECT_EQ(engine_->AbortScan(), 0);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_TRANSFER);
}

TEST_F(FsAcquireTest, AbortBeforeAnyScanSendsNothing) {
    EXPECT_EQ(engine_->AbortScan(), 1);
    GreyPage(16, 4);
    Prepare();
    // A prepared page has sent nothing yet, so there is still no transfer to stop and the abort
    // succeeds at once.
    EXPECT_EQ(engine_->AbortScan(), 1);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_NONE);
}

// ---- transfers that do not match the page ---------------------------------------------

TEST_F(FsAcquireTest, ScannerSendingFewerLinesEndsWithError9) {
    // The page has 5 lines, but the start reply announces one full block of 2 lines and a last one
    // of 1. The shortfall ends the call as a transfer error once those 3 lines are used up,
    // instead of waiting for more.
    StartGreyPage(16, 5, GreyLines(3, 16), 2);
    Acquire(out_, 5 * 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_TRANSFER);
    EXPECT_EQ(AfterSettings(), (Bytes{0x1C, 'G', kAckByte}));
}

struct SurplusCase {
    const char* name;
    std::uint32_t sentLines;
    std::uint32_t linesPerBlock;
    std::uint32_t blocksSent;  // the scanner stops after a cancelled block and answers ACK
    Bytes answers;             // after FS 'G'
    int error;
};

class FsSurplusLinesTest : public FsAcquireTest, public ::testing::WithParamInterface<SurplusCase> {};

TEST_P(FsSurplusLinesTest, ScannerSendingMoreLinesHasTheRestCancelled) {
    const SurplusCase& c = GetParam();
    StartGreyPage(16, 3, GreyLines(c.sentLines, 16), c.linesPerBlock, TARNWICK_LAYOUT_TOP_DOWN_RGB, c.blocksSent);
    // The three answers are ACK, ACK and CAN, the one case with a cancel, and the scanner's reply
    // to it has to be queued after the blocks.
    if (c.answers.size() == 3) Queue({kAckByte});
    Acquire(out_, 3 * 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    // Surplus lines do not spoil the page: the call succeeds with all three lines in place, and
    // the mismatch is reported through GetScanError alone.
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
    EXPECT_EQ(info_.pageComplete, 1u);
    EXPECT_EQ(info_.linesDelivered, 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Slot(out_, i, 16), GreyLine(static_cast<std::uint32_t>(i), 16));
    EXPECT_EQ(engine_->GetScanError(), c.error);
    EXPECT_EQ(AfterSettings(), Concat({Fs('G'), c.answers}));
    // The surplus is read and dropped, not left on the line.
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, FsSurplusLinesTest,
    ::testing::Values(SurplusCase{"ExactlyThePage", 3, 2, 2, {kAckByte}, TARNWICK_ERROR_NONE},
                      SurplusCase{"MoreLinesInTheLastBlock", 4, 4, 1, {}, TARNWICK_ERROR_TRANSFER},
                      SurplusCase{"ALastBlockBeyondThePage", 4, 3, 2, {kAckByte}, TARNWICK_ERROR_TRANSFER},
                      SurplusCase{"FullBlocksBeyondThePage", 7, 2, 3, {kAckByte, kAckByte, kCanByte},
                                  TARNWICK_ERROR_TRANSFER}),
    [](const auto& info) { return std::string(info.param.name); });

struct OversizedBlockCase {
    const char* name;
    // The status passed in with the first call chooses the buffer: the large-buffer value gives
    // the standard one, and 0 gives one sized from the length of the call.
    std::uint32_t firstStatus;
    std::uint32_t length;
    std::uint32_t blockBytes;
};

class FsOversizedBlockTest : public FsAcquireTest, public ::testing::WithParamInterface<OversizedBlockCase> {};

TEST_P(FsOversizedBlockTest, BlockLargerThanTheBufferIsNeverRead) {
    const OversizedBlockCase& c = GetParam();
    GreyPage(16, 8);
    Prepare();
    AcceptSettings();
    Queue(StartReply(0x00, c.blockBytes, 1, 16));
    // The full block is ready with its status byte, so a read would succeed and be noticed.
    Queue(Bytes(c.blockBytes + 1));
    Acquire(out_, c.length, c.firstStatus);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_TRANSFER);
    // Every byte of the block is still waiting: the engine refuses on the size announced in the
    // start reply, before it reads block data.
    EXPECT_EQ(ScriptPendingReply(), c.blockBytes + 1);
}

// Both sizes are just too large: 65281 is one more than the longest line InitAcquire accepts, and
// 66 is one more than the 65 bytes usable after a call for 64.
INSTANTIATE_TEST_SUITE_P(
    Buffers, FsOversizedBlockTest,
    ::testing::Values(OversizedBlockCase{"StandardBuffer", TARNWICK_ACQUIRE_LARGE_BUFFER, 16, 65281},
                      OversizedBlockCase{"BufferSizedFromTheCall", 0, 64, 66}),  // 65 bytes usable
    [](const auto& info) { return std::string(info.param.name); });

// ---- pages the engine has no format or no line for -------------------------------------

class FsUnformattedTypeTest : public FsAcquireTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(FsUnformattedTypeTest, PixelTypeWithoutFormatRefusesThePage) {
    record_.pixelType = GetParam();
    record_.imageWidth = 64;
    record_.imageHeight = 4;
    info_ = AcquireInfo{};
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info_);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    // The refusal by InitAcquire gives the device error; the acquire that follows finds no page
    // and replaces it with the empty line error.
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_DEVICE);
    Acquire(out_, 4096, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_EMPTY_LINE);
    EXPECT_TRUE(Written().empty());
}

// The last value has its top bit set and would turn negative if it were taken as a signed number.
INSTANTIATE_TEST_SUITE_P(PixelTypes, FsUnformattedTypeTest,
                         ::testing::Values(TARNWICK_PIXEL_GRAY4, TARNWICK_PIXEL_COLOUR_BITS, TARNWICK_PIXEL_COLOUR_CUBE,
                                           9u, 0x80000000u),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

TEST_F(FsAcquireTest, PreviousFormatIsNotReusedForATypeWithoutOne) {
    // A valid grey page comes first, so that there is a format which could wrongly be kept.
    GreyPage(64, 4);
    Prepare();
    record_.pixelType = TARNWICK_PIXEL_COLOUR_CUBE;
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info_);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    // If the grey format had survived the refusal, this call would have sent FS 'W'.
    Acquire(out_, 4096, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_TRUE(Written().empty());
}

TEST_F(FsAcquireTest, AcquireWithoutAnAcceptedInitAcquireIsRefused) {
    Acquire(out_, 4096, TARNWICK_ACQUIRE_LARGE_BUFFER);  // no InitAcquire at all
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_EMPTY_LINE);
    GreyPage(40000, 4);  // refused: too wide
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info_);
    ASSERT_EQ(engine_->GetScanError(), TARNWICK_ERROR_WINDOW_SIZE);
    // The buffer is far larger than a 40000-byte line, so its size cannot be the reason for the
    // refusal. The error has also moved on from the window size to the empty line, as for an
    // engine that had no InitAcquire.
    Acquire(out_, 1u << 20, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_EMPTY_LINE);
    EXPECT_TRUE(Written().empty());
}

TEST_F(FsAcquireTest, ClosedEngineForgetsThePage) {
    StartGreyPage(16, 4, GreyLines(4, 16), 2);
    // One line of a two-line block is taken, so the engine is closed with data in hand and the
    // last block still to come.
    Acquire(out_, 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
    engine_->Close();
    // Close drops the transfer, so the abort finds nothing to stop and succeeds.
    EXPECT_EQ(engine_->AbortScan(), 1);
    Acquire(out_, 16);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    // The error is the one for a missing page, not the transfer error that a cancelled page gives.
    // A new InitAcquire is needed after Close.
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_EMPTY_LINE);
}

}  // namespace
}  // namespace tarnwick::test
