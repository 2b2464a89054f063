// Cancelling, aborting, the scanner's error blocks, refused starts, and data blocks that do
// not match the page.
#include "page.h"

namespace tarnwick::test {
namespace {

class BlockTest : public PageTest {};

// ---- cancelling with a buffer shorter than a line ------------------------------------------

struct ShortBufferCase {
    std::string name;
    // Decides whether the short call has to start the page itself or finds one under way with a
    // line still buffered.
    bool afterALine;  // the short call comes after a line was delivered
    // What the scanner replies to CAN: ACK makes the cancel succeed, NAK makes it fail.
    Bytes answerToCan;
    int result;
    int error;
    // What the engine sends after starting the scan, in order.
    Bytes afterStart;
};

class ShortBufferTest : public BlockTest, public ::testing::WithParamInterface<ShortBufferCase> {};

// A buffer that cannot hold one line cancels the page. The engine can only answer a block, so it
// fetches the next one first and replies with CAN. Result 1 then means that the cancel was
// acknowledged, not that image data came: the status is still TARNWICK_ACQUIRE_FAILED.
TEST_P(ShortBufferTest, CancelsWithTheNextBlock) {
    const ShortBufferCase& c = GetParam();
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 4);
    const Bytes lines = Pattern(4, 16);
    Bytes buffer;
    if (c.afterALine) {
        // Two lines arrive and one is delivered, which leaves one buffered when the short call
        // comes.
        Queue(LineBlock(0, 16, 2, Slice(lines, 0, 32)));
        ASSERT_EQ(Acquire(info, buffer, 1), 0);
    }
    // The scanner's next block, answered with CAN; the rest of the current one is dropped.
    Queue(Concat({LineBlock(0, 16, 2, Slice(lines, 32, 32)), c.answerToCan}));
    // One byte less than a line is the largest length that still triggers the cancel.
    buffer.assign(lineBytes_ - 1, 0);
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), lineBytes_ - 1, &info), c.result);
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(AfterStart(), c.afterStart);
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

// On a later call the block already held must be acknowledged before another comes, hence ACK then
// CAN. On the first call there is no such block and CAN is the only answer. A NAK to the cancel
// turns the result into 0 with error 9.
INSTANTIATE_TEST_SUITE_P(
    Calls, ShortBufferTest,
    ::testing::Values(ShortBufferCase{"OnTheFirstCall", false, {kAckByte}, 1, 1, {kCanByte}},
                      ShortBufferCase{"OnALaterCall", true, {kAckByte}, 1, 1, {kAckByte, kCanByte}},
                      ShortBufferCase{"CancelNotAcknowledged", false, {kNakByte}, 0, 9, {kCanByte}}),
    [](const auto& info) { return info.param.name; });

// ---- aborting ------------------------------------------------------------------------------

TEST_F(BlockTest, AbortReadsOneMoreBlockAnswersCanAndCompletesThePageWithWhite) {
    // Two blocks bring 8 of the 12 lines and the call takes 6, so two lines are still buffered
    // when the abort comes.
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 12);
    const Bytes lines = Pattern(12, 16);
    Queue(Concat({LineBlock(0, 16, 4, Slice(lines, 0, 64)), LineBlock(0, 16, 4, Slice(lines, 64, 64))}));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 6), 0);
    EXPECT_EQ(buffer, Slice(lines, 0, 96));

    // The replies an abort consumes: one more data block, then the scanner's ACK to the CAN.
    Queue(Concat({LineBlock(0, 16, 4, Slice(lines, 128, 64)), Acks(1)}));
    EXPECT_EQ(engine_->AbortScan(), 1);
    EXPECT_EQ(ScriptPendingReply(), 0u);
    // The first ACK fetched block two during the acquire, the second comes from the abort and
    // fetches block three, and CAN answers that one.
    EXPECT_EQ(AfterStart(), (Bytes{kAckByte, kAckByte, kCanByte}));

    const std::uint32_t readsBefore = ScriptCallCount(SCRIPT_READ);
    EXPECT_EQ(Acquire(info, buffer, 6), 1);
    // All six remaining lines are white, including the two that had already arrived. The caller
    // can finish its page loop normally, and the unchanged read count shows that the scanner is
    // not involved.
    EXPECT_EQ(buffer, Bytes(96, 0xFF));
    EXPECT_EQ(Value(info.pageComplete), 1u);
    EXPECT_EQ(ScriptCallCount(SCRIPT_READ), readsBefore);
    EXPECT_EQ(AfterStart(), (Bytes{kAckByte, kAckByte, kCanByte}));

    EXPECT_EQ(engine_->AbortScan(), 1);  // nothing left to cancel
    EXPECT_EQ(AfterStart(), (Bytes{kAckByte, kAckByte, kCanByte}));
}

// The final block ends the scan on the scanner's side, so there is nothing to cancel and no byte
// is sent. The two lines still buffered are nevertheless replaced by white: 2 * 24 = 48 bytes of
// 0xFF.
TEST_F(BlockTest, AbortAfterTheFinalBlockSendsNothing) {
    AcquireInfo info = Begin(ScannerSetup{}, 5, 8, 4);
    const Bytes lines = Pattern(4, 24);
    Queue(LineBlock(kFinal, 24, 4, lines));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 2), 0);
    EXPECT_EQ(engine_->AbortScan(), 1);
    ASSERT_EQ(Acquire(info, buffer, 2), 1);
    EXPECT_EQ(buffer, Bytes(48, 0xFF));
    EXPECT_TRUE(AfterStart().empty());
}

// White depends on the output format. This page delivers cube indices, so the fill is 36 * 5 + 6 *
// 5 + 5 = 215 and not 0xFF. Each queued block holds three scanner lines, which make one image
// line.
TEST_F(BlockTest, AbortedLineSequencePageDeliversWhite) {
    AcquireInfo info = Begin(ScannerSetup{}, 4, 4, 2);
    Queue(LineBlock(0, 2, 3, Pattern(3, 2)));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 1), 0);
    Queue(Concat({LineBlock(0, 2, 3, Pattern(3, 2)), Acks(1)}));
    ASSERT_EQ(engine_->AbortScan(), 1);
    ASSERT_EQ(Acquire(info, buffer, 1), 1);
    EXPECT_EQ(buffer, Bytes(4, 215));  // the brightest colour of the cube
}

// With no page there is nothing to cancel or to fill with white, so AbortScan fails instead of
// reporting success, and the scanner hears nothing.
TEST_F(BlockTest, AbortBeforeAnyPageHandsOutNothing) {
    OpenScanner();
    EXPECT_EQ(engine_->AbortScan(), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
    EXPECT_TRUE(Written().empty());
}

// InitAcquire prepares the page that AcquireImage starts. Without it the call fails before any
// command is sent, even though the scanner is open.
TEST_F(BlockTest, AcquireWithoutInitAcquireHandsOutNothing) {
    OpenScanner();
    AcquireInfo info{};
    Bytes buffer(64);
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), 64, &info), 0);
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
    EXPECT_TRUE(Written().empty());
}

// Close discards the page. Before it, aborting this finished page would have had nothing to cancel
// and returned 1; afterwards it is the same as having no page.
TEST_F(BlockTest, AbortAfterCloseHandsOutNothing) {
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 1);
    Queue(LineBlock(kFinal, 16, 1, Pattern(1, 16)));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 1), 1);
    engine_->Close();
    // Resets the recorded traffic, so the checks below see only what AbortScan does.
    ScriptReset();
    EXPECT_EQ(engine_->AbortScan(), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(ScriptCallCount(SCRIPT_READ), 0u);
}

// ---- the scanner's error blocks --------------------------------------------------------------

struct EmptyBlockCase {
    std::string name;
    // What the scanner reported when it was opened. It decides which unit's bits are looked at
    // later.
    ExtStatus unitAtOpen;
    // The answer to ESC 'f', which the engine sends after receiving a block without lines.
    Bytes statusReply;
    int error;
    // Reply bytes that must still be waiting at the end; non-zero where the engine gives up before
    // the data.
    std::uint32_t unread = 0;
};

class EmptyBlockTest : public BlockTest, public ::testing::WithParamInterface<EmptyBlockCase> {
protected:
    // A two-line grey page on a scanner with this option unit (then asked for by the settings).
    AcquireInfo BeginWithUnit(const ExtStatus& unitAtOpen) {
        ScannerSetup scannerSetup;
        scannerSetup.ext = unitAtOpen;
        // Bit 7 marks a unit as present. A scanner with one gets an additional setting command, so
        // the number of prepared answers must grow by one to keep the replies in step.
        const bool unit = (unitAtOpen.adf | unitAtOpen.tpu) & 0x80;
        return Begin(scannerSetup, 2, 16, 2, 1, kLevel8Settings + (unit ? 1 : 0));
    }
};

// Aborting, the engine reports what the option unit says.
TEST_P(EmptyBlockTest, AbortReportsWhatTheOptionUnitSays) {
    // A good block comes first, so the abort has to acknowledge it and then meets the error block
    // while fetching the next.
    const EmptyBlockCase& c = GetParam();
    AcquireInfo info = BeginWithUnit(c.unitAtOpen);
    Queue(LineBlock(0, 16, 1, Pattern(1, 16)));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 1), 0);
    // A line count of zero is what makes this an error block; no data follows the header.
    Queue(Concat({LineBlock(0, 16, 0, {}), c.statusReply}));
    EXPECT_EQ(engine_->AbortScan(), 0);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(AfterStart(), Concat({Acks(1), Esc('f')}));  // the error block is not answered
    EXPECT_EQ(ScriptPendingReply(), c.unread);
}

// Inside a page's lines every failed fetch is reported as 4: the unit's detail is not the
// page's error (GetOptionStatus tells it).
TEST_P(EmptyBlockTest, FailsTheAcquireWithFourWhateverTheUnitSays) {
    // Here the error block is the first one of the page. The engine still asks for the unit's
    // status and reads the reply, but the caller sees error 4 in every case.
    const EmptyBlockCase& c = GetParam();
    AcquireInfo info = BeginWithUnit(c.unitAtOpen);
    Queue(Concat({LineBlock(0, 16, 0, {}), c.statusReply}));
    Bytes buffer;
    EXPECT_EQ(Acquire(info, buffer, 2), 0);
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
    EXPECT_EQ(AfterStart(), Esc('f'));
    EXPECT_EQ(ScriptPendingReply(), c.unread);
}

const ExtStatus kAdf{.adf = 0x80, .adfWidth = 10200, .adfHeight = 14040};
const ExtStatus kTpu{.tpu = 0x80, .tpuWidth = 4800, .tpuHeight = 6000};

Bytes AdfStatus(std::uint8_t adf) { return ExtStatusReply({.adf = adf}); }
// The second argument sets document feeder bits alongside, to show that they do not count when
// another unit is fitted.
Bytes TpuStatus(std::uint8_t tpu, std::uint8_t adf = 0) { return ExtStatusReply({.adf = adf, .tpu = tpu}); }

// Within the unit's status byte, bit 3 wins over bit 2 and bit 2 over bit 1: 0xCE has all three
// and gives 13, 0xC6 gives 14, 0xC2 gives 15. 0xC0 has none of them and leaves the general error
// 4. For the TPU cases only its own byte counts. A malformed status gives 7: either the first byte
// is not STX, or the announced length of 147 exceeds the reply buffer, and then those 147 bytes
// stay unread.
INSTANTIATE_TEST_SUITE_P(
    Units, EmptyBlockTest,
    ::testing::Values(EmptyBlockCase{"AdfBit3", kAdf, AdfStatus(0xC8), 13},
                      EmptyBlockCase{"AdfBit3WinsOverTheOthers", kAdf, AdfStatus(0xCE), 13},
                      EmptyBlockCase{"AdfBit2", kAdf, AdfStatus(0xC4), 14},
                      EmptyBlockCase{"AdfBit2WinsOverBit1", kAdf, AdfStatus(0xC6), 14},
                      EmptyBlockCase{"AdfBit1", kAdf, AdfStatus(0xC2), 15},
                      EmptyBlockCase{"AdfWithoutErrorBit", kAdf, AdfStatus(0xC0), 4},
                      EmptyBlockCase{"TpuBit1", kTpu, TpuStatus(0xC2), 15},
                      EmptyBlockCase{"TpuIgnoresAdfBits", kTpu, TpuStatus(0xC0, 0x0E), 4},
                      EmptyBlockCase{"NoUnitIgnoresEveryBit", {}, TpuStatus(0x02, 0x0E), 4},
                      EmptyBlockCase{"StatusWithoutStx", kAdf, Bytes{0x15, 0, 0, 0}, 7},
                      EmptyBlockCase{"StatusLongerThanTheReplyBuffer", kAdf,
                                     Concat({Bytes{0x02, 0, 147, 0}, Bytes(147, 0x0E)}), 7, 147}),
    [](const auto& info) { return info.param.name; });

// ---- broken blocks -------------------------------------------------------------------------

struct BrokenBlockCase {
    std::string name;
    // What the scanner sends once the abort has acknowledged the first block.
    Bytes replies;
    Bytes afterStart;
};

class BrokenBlockTest : public BlockTest, public ::testing::WithParamInterface<BrokenBlockCase> {};

// One good line gets the page going, then AbortScan meets the broken reply. Going through the
// abort matters: it passes error 9 on, where AcquireImage would report 4.
TEST_P(BrokenBlockTest, FailsTheFetchWithNine) {
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 2);
    Queue(LineBlock(0, 16, 1, Pattern(1, 16)));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 1), 0);
    Queue(GetParam().replies);
    EXPECT_EQ(engine_->AbortScan(), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_TRANSFER);
    EXPECT_EQ(AfterStart(), GetParam().afterStart);
}

// A block header has six bytes here: STX, status, then bytes per line and line count as
// little-endian pairs. The first two cases break the header; the third announces two lines but
// sends 16 of the 32 bytes. No CAN goes out for these, because the block was not received whole.
// In the last case the block is good and the cancel itself is refused.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BrokenBlockTest,
    ::testing::Values(BrokenBlockCase{"HeaderWithoutStx", Bytes{0x15, 0, 16, 0, 1, 0}, {kAckByte}},
                      BrokenBlockCase{"HeaderCutShort", Bytes{0x02, 0, 16}, {kAckByte}},
                      BrokenBlockCase{"DataCutShort", LineBlock(0, 16, 2, Pattern(1, 16)), {kAckByte}},
                      BrokenBlockCase{"CancelAnsweredWithNak",
                                      Concat({LineBlock(0, 16, 1, Pattern(1, 16)), Bytes{kNakByte}}),
                                      {kAckByte, kCanByte}}),
    [](const auto& info) { return info.param.name; });

TEST_F(BlockTest, AckThatCannotBeSentFailsTheAcquire) {
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 2);
    Queue(Concat({LineBlock(0, 16, 1, Pattern(1, 16)), LineBlock(kFinal, 16, 1, Pattern(1, 16))}));
    // Picks out the ACK by counting writes from here: one for the status request, two per setting,
    // two for ESC 'd' and its value, one for ESC 'G', and then the ACK. Any change to the commands
    // sent at the start shifts this index.
    ScriptFailAt(SCRIPT_WRITE, ScriptCallCount(SCRIPT_WRITE) + 1 + 2 * kLevel8Settings + 2 + 2, 0);
    Bytes buffer;
    EXPECT_EQ(Acquire(info, buffer, 2), 0);
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
}

// ---- blocks that do not match the page -------------------------------------------------------

struct OversizedCase {
    std::string name;
    ScannerSetup scanner;
    std::size_t settings;
    Bytes block;
    Bytes afterStart;
};

class OversizedBlockTest : public BlockTest, public ::testing::WithParamInterface<OversizedCase> {};

// A block larger than the transfer buffer is read to its end, so that the replies stay in step,
// and is then refused with CAN. The acquire fails with 4, and no line of the block is used.
TEST_P(OversizedBlockTest, IsReadAwayNeverIntoTheBufferAndStopsTheScan) {
    const OversizedCase& c = GetParam();
    AcquireInfo info = Begin(c.scanner, 2, 16, 4, 1, c.settings);
    info.status = 1;  // a transfer buffer sized by the caller's 64 bytes: 74
    Queue(Concat({c.block, Acks(1)}));
    Bytes buffer;
    EXPECT_EQ(Acquire(info, buffer, 4), 0);
    EXPECT_EQ(EscEngineInspector::TransferBufferSize(*engine_), 74u);
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
    EXPECT_EQ(AfterStart(), c.afterStart);
    EXPECT_EQ(ScriptPendingReply(), c.afterStart.empty() ? 1u : 0u);  // the ACK is only read after a CAN
}

// With a 74-byte buffer, five lines of 16 bytes are 80 and too many, and so is a single line of
// 100. A final block is read away as well but gets no answer, so the ACK queued behind it remains
// as one pending byte.
INSTANTIATE_TEST_SUITE_P(
    Blocks, OversizedBlockTest,
    ::testing::Values(OversizedCase{"MoreLinesThanAskedFor", ScannerSetup{}, kLevel8Settings,
                                    LineBlock(0, 16, 5, Pattern(5, 16)), {kCanByte}},
                      OversizedCase{"FinalBlockIsNotAnswered", ScannerSetup{}, kLevel8Settings,
                                    LineBlock(kFinal, 16, 5, Pattern(5, 16)), {}},
                      OversizedCase{"OneLineLongerThanTheBuffer", LevelB3(), kLevel1Settings,
                                    Block(0, 100, Pattern(1, 100)), {kCanByte}}),
    [](const auto& info) { return info.param.name; });

// The page promises five lines but the scanner finishes after three. The second call still places
// the third line in its first row, leaves the other two rows alone and fails. Later calls fail the
// same way, so the page does not recover.
TEST_F(BlockTest, PageEndingEarlyDeliversWhatCameAndThenFailsWithFour) {
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 5);
    const Bytes lines = Pattern(3, 16);
    Queue(LineBlock(kFinal, 16, 3, lines));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 2), 0);
    const std::uint32_t reads = ScriptCallCount(SCRIPT_READ);
    EXPECT_EQ(Acquire(info, buffer, 3), 0);
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
    EXPECT_EQ(Slice(buffer, 0, 16), Slice(lines, 32, 16));
    EXPECT_EQ(Slice(buffer, 16, 32), Bytes(32, 0xEE));
    EXPECT_EQ(ScriptCallCount(SCRIPT_READ), reads);  // nothing is read past the final block
    EXPECT_EQ(Acquire(info, buffer, 1), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
    EXPECT_TRUE(AfterStart().empty());
}

// The engine stops at the block marked final and does not drain the line: the ten bytes behind it
// are still pending afterwards.
TEST_F(BlockTest, DataAfterTheFinalBlockIsLeftUnread) {
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 2);
    Queue(Concat({LineBlock(kFinal, 16, 2, Pattern(2, 16)), Bytes(10, 0x33)}));
    Bytes buffer;
    EXPECT_EQ(Acquire(info, buffer, 2), 1);
    EXPECT_EQ(ScriptPendingReply(), 10u);
    EXPECT_TRUE(AfterStart().empty());
}

// Six lines come out of a four-line page. The two from the block with status bit 0x40 do not count
// towards the four, so the second call can still deliver four and complete the page. One ACK and
// no second ESC 'G' show that it is all one scan.
TEST_F(BlockTest, PageStartBitRestartsTheLineCountWithoutANewScan) {
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 4);
    const Bytes lines = Pattern(6, 16);
    Queue(Concat({LineBlock(0x40, 16, 2, Slice(lines, 0, 32)), LineBlock(kFinal, 16, 4, Slice(lines, 32, 64))}));
    Bytes buffer;
    EXPECT_EQ(Acquire(info, buffer, 2), 0);
    EXPECT_EQ(Acquire(info, buffer, 4), 1);
    EXPECT_EQ(Value(info.linesDelivered), 4u);
    EXPECT_EQ(buffer, Slice(lines, 32, 64));
    EXPECT_EQ(AfterStart(), Acks(1));
}

// ---- refused starts ------------------------------------------------------------------------

struct RefusedStartCase {
    std::string name;
    ScannerSetup scanner;
    std::uint32_t pixelType;
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t areaSelect;
    // Settings answered before the engine gives up, at two ACKs each.
    std::size_t settings;
    Bytes optionStatus;  // the answer to the option check, if asked
    bool started;        // ESC 'G' was sent
};

class RefusedStartTest : public BlockTest, public ::testing::WithParamInterface<RefusedStartCase> {};

// The engine refuses by itself, or on the option unit's word, once the page is being set up; every
// such refusal gives the same device error.
TEST_P(RefusedStartTest, FailsWithTwentyTwo) {
    const RefusedStartCase& c = GetParam();
    OpenScanner(c.scanner);
    SetPage(c.pixelType, c.width, c.height);
    record_.areaSelect = c.areaSelect;
    AcquireInfo info{};
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    // Only the replies needed up to the refusal are queued. The check for zero pending bytes at
    // the end therefore also shows how far the engine got.
    Queue(Concat({StatusHeader(), Acks(2 * c.settings), c.optionStatus}));
    info.status = TARNWICK_ACQUIRE_LARGE_BUFFER;
    Bytes buffer(65536);
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &info), 0);
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(Error(), TARNWICK_ERROR_DEVICE);
    const Bytes written = Written();
    const Bytes start = Esc('G');
    EXPECT_EQ(std::search(written.begin(), written.end(), start.begin(), start.end()) != written.end(), c.started);
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

const ExtStatus kAdfAtOpen{.adf = 0x80, .adfWidth = 10200, .adfHeight = 14040};

// An area 10200 pixels wide at 300 dpi.
ScannerSetup WideB3() {
    ScannerSetup s = LevelB3();
    s.resolutions = {300};
    return s;
}

ScannerSetup WithUnit(ExtStatus ext) {
    ScannerSetup s;
    s.ext = ext;
    return s;
}

// The extra setting has two meanings: with a unit it is the unit's own command, in the page
// without lines it stands for ESC 'd'. 0x10000 lines do not fit the 16-bit height of ESC 'A', so
// that start stops one setting early. At 11000 pixels and 6 bytes a line takes 66000 bytes, more
// than the 65270 usable, so not one line fits a block. A height of 0 is noticed only after ESC
// 'G'.
INSTANTIATE_TEST_SUITE_P(
    Starts, RefusedStartTest,
    ::testing::Values(
        RefusedStartCase{"AdfBit2", WithUnit(kAdfAtOpen), 2, 16, 4, 1, kLevel8Settings + 1, AdfStatus(0x84), false},
        RefusedStartCase{"AdfBit1", WithUnit(kAdfAtOpen), 2, 16, 4, 1, kLevel8Settings + 1, AdfStatus(0x82), false},
        RefusedStartCase{"TpuBit1", WithUnit(kTpu), 2, 16, 4, 1, kLevel8Settings + 1, TpuStatus(0x82), false},
        RefusedStartCase{"OptionStatusWithoutStx", WithUnit(kAdfAtOpen), 2, 16, 4, 2, kLevel8Settings + 1,
                         Bytes{0x15, 0, 0, 0}, false},
        RefusedStartCase{"WindowCut", WideB3(), 2, 5000, 4, 0, kLevel1Settings, {}, false},
        RefusedStartCase{"Level8WindowTooHigh", ScannerSetup{}, 2, 16, 0x10000, 0, kLevel8Settings - 1, {}, false},
        RefusedStartCase{"NotOneLinePerBlock", ScannerSetup{}, 7, 11000, 4, 0, kLevel8Settings, {}, false},
        RefusedStartCase{"PageWithoutLines", ScannerSetup{}, 2, 16, 0, 0, kLevel8Settings + 1, {}, true}),
    [](const auto& info) { return info.param.name; });

// 0x8E sets bits 3, 2 and 1 together. Bits 2 and 1 alone refuse the start, as 0x84 and 0x82 show
// above, but with bit 3 set the scan goes ahead.
TEST_F(BlockTest, AdfBit3LetsTheScanStartWhateverElseIsSet) {
    OpenScanner(WithUnit(kAdfAtOpen));
    SetPage(TARNWICK_PIXEL_GRAY8, 16, 1);
    record_.areaSelect = 1;
    AcquireInfo info{};
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    Queue(Concat({StatusHeader(), Acks(2 * (kLevel8Settings + 1)), AdfStatus(0x8E), Acks(2),
                  LineBlock(kFinal, 16, 1, Pattern(1, 16))}));
    info.status = TARNWICK_ACQUIRE_LARGE_BUFFER;
    Bytes buffer(16);
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), 16, &info), 1);
    // The option check comes after the area and before ESC 'd'. The large buffer could take
    // thousands of 16-pixel lines, but the count is a single byte, so 255 is sent.
    EXPECT_EQ(After(Written(), Esc('A')), Concat({Bytes{0, 0, 0, 0, 16, 0, 1, 0}, Esc('f'), Esc('d'), Bytes{255},
                                                  Esc('G')}));
}

}  // namespace
}  // namespace tarnwick::test
