// A page through InitAcquire, AcquireImage and AbortScan: the block transfer on the wire,
// the lines in the caller's buffer, AcquireInfo and the progress calls.
#include <vector>

#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

using Lines = std::vector<Bytes>;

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
    const auto lineBytes = static_cast<std::uint32_t>(lines.empty() ? 0 : lines[0].size());
    const auto total = static_cast<std::uint32_t>(lines.size());
    const std::uint32_t fullBlocks = total == 0 ? 0 : (total + linesPerBlock - 1) / linesPerBlock - 1;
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
                       std::uint32_t layout = 1, std::uint32_t blocksSent = ~0u) {
        GreyPage(width, height);
        Prepare(layout, RecordProgress);
        AcceptSettings();
        QueueBlocks(sent, linesPerBlock, blocksSent);
    }

    // What the engine wrote after the settings: FS 'G' and the block answers.
    static Bytes AfterSettings() {
        const Bytes all = Written();
        const Bytes g = Fs('G');
        for (std::size_t i = 0; i + 1 < all.size(); ++i) {
            if (all[i] == g[0] && all[i + 1] == g[1]) return Bytes(all.begin() + i, all.end());
        }
        return {};
    }

    std::vector<std::uint8_t> out_;
};

Bytes Slot(const std::vector<std::uint8_t>& buffer, std::size_t slot, std::size_t lineBytes) {
    return Bytes(buffer.begin() + slot * lineBytes, buffer.begin() + (slot + 1) * lineBytes);
}

// ---- layout and block answers --------------------------------------------------------

TEST_F(FsAcquireTest, LayoutPlacesTheLinesOfEachCall) {
    struct Case {
        std::uint32_t layout;
        bool topDown;
    };
    for (const Case c : {Case{1, true}, Case{3, true}, Case{2, false}, Case{0, false}, Case{4, false}}) {
        SCOPED_TRACE(c.layout);
        Reopen();
        const Lines lines = GreyLines(5, 16);
        StartGreyPage(16, 5, lines, 2, c.layout);
        Acquire(out_, 3 * 16 + 10, 3);  // three lines and a bit
        ASSERT_EQ(info_.status, 1u);
        EXPECT_EQ(info_.linesDelivered, 3u);
        EXPECT_EQ(info_.bytesDelivered, 48u);
        EXPECT_EQ(info_.pageComplete, 0u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Slot(out_, c.topDown ? i : 2 - i, 16), lines[i]) << i;
        EXPECT_EQ(out_[48], 0xEE);  // the rest of the buffer is left alone
    }
}

TEST_F(FsAcquireTest, FullBlocksAreAcknowledgedAndTheLastIsNot) {
    const Lines lines = GreyLines(5, 16);
    StartGreyPage(16, 5, lines, 2);
    const Bytes start = Fs('G');
    const Bytes answers[] = {Concat({start, {kAckByte}}), Concat({start, {kAckByte}, {kAckByte}}),
                             Concat({start, {kAckByte}, {kAckByte}})};
    for (std::uint32_t call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        Acquire(out_, 2 * 16, call == 0 ? 3 : 1);
        ASSERT_EQ(info_.status, 1u);
        EXPECT_EQ(AfterSettings(), answers[call]);
        EXPECT_EQ(Slot(out_, 0, 16), lines[2 * call]);
    }
    EXPECT_EQ(info_.linesDelivered, 1u);
    EXPECT_EQ(info_.pageComplete, 1u);
    EXPECT_EQ(engine_->GetScanError(), 0);
    EXPECT_EQ(ScriptPendingReply(), 0u);
    EXPECT_EQ(engine_->AbortScan(), 1);  // after the last block: nothing to do
    EXPECT_EQ(AfterSettings(), answers[2]);
}

TEST_F(FsAcquireTest, NoFullBlockMeansTheFirstReadIsTheLast) {
    const Lines lines = GreyLines(3, 16);
    StartGreyPage(16, 3, lines, 3);
    Acquire(out_, 3 * 16, 3);
    ASSERT_EQ(info_.status, 1u);
    EXPECT_EQ(AfterSettings(), Fs('G'));  // no ACK
    EXPECT_EQ(info_.pageComplete, 1u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Slot(out_, i, 16), lines[i]);
}

TEST_F(FsAcquireTest, BufferOfTwoAndAHalfLinesTakesTwo) {
    StartGreyPage(16, 5, GreyLines(5, 16), 5);
    Acquire(out_, 40, 3);
    ASSERT_EQ(info_.status, 1u);
    EXPECT_EQ(info_.linesDelivered, 2u);
    EXPECT_EQ(info_.bytesDelivered, 32u);
}

TEST_F(FsAcquireTest, LastCallIsCutToTheLinesLeft) {
    StartGreyPage(16, 5, GreyLines(5, 16), 5);
    Acquire(out_, 3 * 16, 3);
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0}));
    Acquire(out_, 3 * 16);
    ASSERT_EQ(info_.status, 1u);
    EXPECT_EQ(info_.linesDelivered, 2u);
    EXPECT_EQ(info_.bytesDelivered, 32u);
    EXPECT_EQ(info_.pageComplete, 1u);
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0, 60, 100}));
}

TEST_F(FsAcquireTest, ProgressBeforeEveryFifthLineOfACallAndAtTheEnd) {
    StartGreyPage(16, 24, GreyLines(24, 16), 24);
    Acquire(out_, 12 * 16, 3);
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0, 20, 41}));  // before lines 0, 5 and 10
    Acquire(out_, 12 * 16);
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0, 20, 41, 50, 70, 91, 100}));
}

TEST_F(FsAcquireTest, InitAcquireReportsTheLineAndThePage) {
    struct Case {
        const char* name;
        std::uint32_t pixelType;
        std::uint32_t reduce;
        std::uint32_t width;
        std::uint32_t layout;
        std::uint32_t status;
        std::uint32_t bytesPerLine;
        int error;
    };
    const Case cases[] = {
        {"bi-level rounded to 4 bytes", 0, 0, 101, 1, 1, 16, 0},
        {"bi-level unrounded", 0, 0, 101, 4, 1, 13, 0},
        {"grey", 2, 0, 101, 2, 1, 104, 0},
        {"colour", 5, 0, 101, 4, 1, 303, 0},
        {"12-bit colour", 6, 0, 101, 1, 1, 204, 0},
        {"deep colour at 8 bits", 7, 1, 101, 4, 1, 303, 0},
        {"deep grey", 8, 0, 101, 4, 1, 202, 0},
        {"widest window", 2, 0, 32752, 1, 1, 32752, 0},
        {"longest line", 7, 0, 10880, 1, 1, 65280, 0},
        {"too wide", 2, 0, 32753, 1, 2, 32756, 35},
        {"line too long", 7, 0, 10881, 1, 2, 65288, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record_.pixelType = c.pixelType;
        record_.reduceDepth = c.reduce;
        record_.imageWidth = c.width;
        record_.imageHeight = 77;
        info_ = AcquireInfo{};
        info_.reserved4 = 0x12345678;
        engine_->InitAcquire(c.layout, nullptr, &info_);
        EXPECT_EQ(info_.status, c.status);
        EXPECT_EQ(info_.bytesPerLine, c.bytesPerLine);
        EXPECT_EQ(info_.pixelsPerLine, c.width);
        EXPECT_EQ(info_.imageLines, 77u);
        EXPECT_EQ(info_.reserved4, 0x12345678u);
        EXPECT_EQ(engine_->GetScanError(), c.error);
    }
    EXPECT_TRUE(Written().empty());
}

// ---- failures ------------------------------------------------------------------------

TEST_F(FsAcquireTest, BlockStatusErrorAsksTheScannerWhy) {
    struct Case {
        const char* name;
        std::uint32_t optionKind;
        Bytes status;  // the reply to FS 'F'; empty: none
        int error;
    };
    const Case cases[] = {
        {"device error is a transfer error", 2, StatusBytes(0x80), 9},
        {"ADF jam", 0, StatusBytes(0x00, 0xC4), 14},
        {"not ready", 2, StatusBytes(0x40), 31},
        {"no condition", 2, StatusBytes(0x00), 0},
        {"status request unanswered", 2, {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReset();
        record_.optionKind = c.optionKind;
        GreyPage(16, 4);
        Prepare();
        AcceptSettings();
        Queue(StartReply(0x00, 32, 1, 32));
        Queue(Concat({GreyLine(0, 16), GreyLine(1, 16), Bytes{0x80}}));  // a full block marked as failed
        Queue(c.status);
        Acquire(out_, 64, 3);
        EXPECT_EQ(info_.status, 2u);
        EXPECT_EQ(engine_->GetScanError(), c.error);
        EXPECT_EQ(AfterSettings(), Concat({Fs('G'), Fs('F')}));  // the block is not acknowledged
    }
}

TEST_F(FsAcquireTest, RefusedSettingsAndStartGiveTheirCodes) {
    struct Case {
        const char* name;
        Bytes replies;
        bool blockWritten;
        Bytes sent;  // after the parameter block
        int error;
    };
    const Bytes startAndStatus = Concat({Fs('G'), Fs('F')});
    const Case cases[] = {
        {"FS 'W' refused", {kNakByte}, false, {}, 22},
        {"parameter block refused", {kAckByte, kNakByte}, true, {}, 22},
        {"start refused, scanner not ready",
         Concat({{kAckByte, kAckByte}, StartReply(0x80, 0, 0, 16), StatusBytes(0x40)}), true, startAndStatus, 31},
        {"start refused without a condition",
         Concat({{kAckByte, kAckByte}, StartReply(0x80, 0, 0, 16), StatusBytes(0)}), true, startAndStatus, 22},
        {"start reply without STX",
         Concat({{kAckByte, kAckByte}, Bytes{0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}, StatusBytes(0)}), true,
         startAndStatus, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReset();
        GreyPage(16, 1);
        Prepare();
        Queue(c.replies);
        Acquire(out_, 16, 3);
        EXPECT_EQ(info_.status, 2u);
        EXPECT_EQ(engine_->GetScanError(), c.error);
        const Bytes all = Written();
        const std::size_t blockEnd = c.blockWritten ? 66 : 2;
        ASSERT_EQ(all.size(), blockEnd + c.sent.size());
        EXPECT_EQ(Bytes(all.begin(), all.begin() + 2), Fs('W'));
        EXPECT_EQ(Bytes(all.begin() + static_cast<long>(blockEnd), all.end()), c.sent);
    }
}

TEST_F(FsAcquireTest, BufferShorterThanALineIsRefusedWithError1) {
    GreyPage(16, 1);
    Prepare();
    Acquire(out_, 15, 3);
    EXPECT_EQ(info_.status, 2u);
    EXPECT_EQ(engine_->GetScanError(), 1);
    EXPECT_TRUE(Written().empty());
}

TEST_F(FsAcquireTest, EmptyLineIsRefusedAndReported) {
    GreyPage(0, 10);
    info_.status = 1;  // what an earlier page left there
    info_.bytesPerLine = 99;
    engine_->InitAcquire(1, nullptr, &info_);
    EXPECT_EQ(info_.status, 2u);
    EXPECT_EQ(info_.bytesPerLine, 99u);  // nothing else is written
    EXPECT_EQ(engine_->GetScanError(), 1);
    Acquire(out_, 1024, 3);
    EXPECT_EQ(info_.status, 2u);
    EXPECT_TRUE(Written().empty());
}

// ---- abort ---------------------------------------------------------------------------

TEST_F(FsAcquireTest, AbortWithBlocksLeftCancelsAtTheNextFullBlock) {
    StartGreyPage(16, 10, GreyLines(10, 16), 2, 1, 2);  // four full blocks and a last one; two sent
    Acquire(out_, 2 * 16, 3);
    ASSERT_EQ(info_.status, 1u);
    Queue({kAckByte});  // the scanner's answer to CAN
    const std::uint32_t pendingBefore = ScriptPendingReply();
    EXPECT_EQ(engine_->AbortScan(), 1);
    EXPECT_EQ(AfterSettings(), (Bytes{0x1C, 'G', kAckByte, kCanByte}));
    EXPECT_EQ(pendingBefore - ScriptPendingReply(), 33u + 1u);  // one block and the ACK
    EXPECT_EQ(engine_->AbortScan(), 1);  // nothing left
    EXPECT_EQ(AfterSettings(), (Bytes{0x1C, 'G', kAckByte, kCanByte}));
    Acquire(out_, 2 * 16);  // the page cannot go on
    EXPECT_EQ(info_.status, 2u);
    EXPECT_EQ(engine_->GetScanError(), 9);
}

TEST_F(FsAcquireTest, AbortWithOnlyTheLastBlockLeftReadsItWithoutCancel) {
    StartGreyPage(16, 4, GreyLines(4, 16), 2);
    Acquire(out_, 2 * 16, 3);
    EXPECT_EQ(engine_->AbortScan(), 1);
    EXPECT_EQ(AfterSettings(), (Bytes{0x1C, 'G', kAckByte}));
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

TEST_F(FsAcquireTest, AbortWhoseCancelIsNotAcknowledgedFails) {
    StartGreyPage(16, 10, GreyLines(10, 16), 2, 1, 2);
    Acquire(out_, 2 * 16, 3);
    Queue({kNakByte});
    EXPECT_EQ(engine_->AbortScan(), 0);
    EXPECT_EQ(engine_->GetScanError(), 9);
}

TEST_F(FsAcquireTest, AbortBeforeAnyScanSendsNothing) {
    EXPECT_EQ(engine_->AbortScan(), 1);
    GreyPage(16, 4);
    Prepare();
    EXPECT_EQ(engine_->AbortScan(), 1);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(engine_->GetScanError(), 0);
}

// ---- transfers that do not match the page ---------------------------------------------

TEST_F(FsAcquireTest, ScannerSendingFewerLinesEndsWithError9) {
    StartGreyPage(16, 5, GreyLines(3, 16), 2);
    Acquire(out_, 5 * 16, 3);
    EXPECT_EQ(info_.status, 2u);
    EXPECT_EQ(engine_->GetScanError(), 9);
    EXPECT_EQ(AfterSettings(), (Bytes{0x1C, 'G', kAckByte}));
}

TEST_F(FsAcquireTest, ScannerSendingMoreLinesHasTheRestCancelled) {
    struct Case {
        const char* name;
        std::uint32_t sentLines;
        std::uint32_t linesPerBlock;
        std::uint32_t blocksSent;  // the scanner stops after a cancelled block and answers ACK
        Bytes answers;             // after FS 'G'
        int error;
    };
    const Case cases[] = {
        {"exactly the page", 3, 2, 2, {kAckByte}, 0},
        {"more lines in the last block", 4, 4, 1, {}, 9},
        {"a last block beyond the page", 4, 3, 2, {kAckByte}, 9},
        {"full blocks beyond the page", 7, 2, 3, {kAckByte, kAckByte, kCanByte}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReset();
        StartGreyPage(16, 3, GreyLines(c.sentLines, 16), c.linesPerBlock, 1, c.blocksSent);
        if (c.answers.size() == 3) Queue({kAckByte});
        Acquire(out_, 3 * 16, 3);
        EXPECT_EQ(info_.status, 1u);
        EXPECT_EQ(info_.pageComplete, 1u);
        EXPECT_EQ(info_.linesDelivered, 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Slot(out_, i, 16), GreyLine(static_cast<std::uint32_t>(i), 16));
        EXPECT_EQ(engine_->GetScanError(), c.error);
        EXPECT_EQ(AfterSettings(), Concat({Fs('G'), c.answers}));
        EXPECT_EQ(ScriptPendingReply(), 0u);
    }
}

TEST_F(FsAcquireTest, BlockLargerThanTheBufferIsNeverRead) {
    struct Case {
        const char* name;
        std::uint32_t firstStatus;  // 3: the standard 65280-byte buffer
        std::uint32_t length;
        std::uint32_t blockBytes;
    };
    const Case cases[] = {
        {"standard buffer", 3, 16, 65281},
        {"buffer sized from the call", 0, 64, 66},  // 65 bytes usable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReset();
        GreyPage(16, 8);
        Prepare();
        AcceptSettings();
        Queue(StartReply(0x00, c.blockBytes, 1, 16));
        Queue(Bytes(c.blockBytes + 1));
        Acquire(out_, c.length, c.firstStatus);
        EXPECT_EQ(info_.status, 2u);
        EXPECT_EQ(engine_->GetScanError(), 9);
        EXPECT_EQ(ScriptPendingReply(), c.blockBytes + 1);
    }
}

// ---- pages the engine has no format or no line for -------------------------------------

TEST_F(FsAcquireTest, PixelTypeWithoutFormatRefusesThePage) {
    for (std::uint32_t type : {1u, 3u, 4u, 9u, 0x80000000u}) {
        SCOPED_TRACE(type);
        Reopen();
        record_.pixelType = type;
        record_.imageWidth = 64;
        record_.imageHeight = 4;
        info_ = AcquireInfo{};
        engine_->InitAcquire(1, nullptr, &info_);
        EXPECT_EQ(info_.status, 2u);
        EXPECT_EQ(engine_->GetScanError(), 22);
        Acquire(out_, 4096, 3);
        EXPECT_EQ(info_.status, 2u);
        EXPECT_EQ(engine_->GetScanError(), 1);
        EXPECT_TRUE(Written().empty());
    }
}

TEST_F(FsAcquireTest, PreviousFormatIsNotReusedForATypeWithoutOne) {
    GreyPage(64, 4);
    Prepare();
    record_.pixelType = 4;
    engine_->InitAcquire(1, nullptr, &info_);
    EXPECT_EQ(info_.status, 2u);
    Acquire(out_, 4096, 3);
    EXPECT_EQ(info_.status, 2u);
    EXPECT_TRUE(Written().empty());
}

TEST_F(FsAcquireTest, AcquireWithoutAnAcceptedInitAcquireIsRefused) {
    Acquire(out_, 4096, 3);  // no InitAcquire at all
    EXPECT_EQ(info_.status, 2u);
    EXPECT_EQ(engine_->GetScanError(), 1);
    GreyPage(40000, 4);  // refused: too wide
    engine_->InitAcquire(1, nullptr, &info_);
    ASSERT_EQ(engine_->GetScanError(), 35);
    Acquire(out_, 1u << 20, 3);
    EXPECT_EQ(info_.status, 2u);
    EXPECT_EQ(engine_->GetScanError(), 1);
    EXPECT_TRUE(Written().empty());
}

TEST_F(FsAcquireTest, ClosedEngineForgetsThePage) {
    StartGreyPage(16, 4, GreyLines(4, 16), 2);
    Acquire(out_, 16, 3);
    ASSERT_EQ(info_.status, 1u);
    engine_->Close();
    EXPECT_EQ(engine_->AbortScan(), 1);
    Acquire(out_, 16);
    EXPECT_EQ(info_.status, 2u);
    EXPECT_EQ(engine_->GetScanError(), 1);
}

}  // namespace
}  // namespace tarnwick::test
