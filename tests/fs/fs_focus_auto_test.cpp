// The automatic focus: the scan settings, ESC 'p' 0xFF, a 20-second wait and ESC 'q'.
// Linux only: the wait is taken over here (the executable's nanosleep wins over the C
// library's), while a win32 run would really wait 20 seconds per case.
#include <time.h>

#include <string>
#include <vector>

#include "fs_fixture.h"

namespace {
// Plays the scanner's answers to SetFocus(1, position) and checks the value returned, the bytes
// sent, the time slept and the answers left unread. A case queues its answers before the call,
// since the engine runs in-process and talks to the script while the call lasts. The nanosleep
// below records into this vector, which SetUp empties so that a case sees just its own waits.
std::vector<long> g_sleepMilliseconds;
}

// Returns 0 at once, which tells the caller that the whole time has passed. A request of 20 s and
// 0 ns is stored as 20 * 1000 + 0 = 20000.
extern "C" int nanosleep(const struct timespec* request, struct timespec*) {
    g_sleepMilliseconds.push_back(request->tv_sec * 1000 + request->tv_nsec / 1000000);
    return 0;
}

namespace tarnwick::test {
namespace {

class FsAutoFocusTest : public FsEngineTest {
protected:
    // The base SetUp goes first because it creates engine_. OpenWith ends by resetting the script,
    // so Written() later starts with the focus conversation.
    void SetUp() override {
        FsEngineTest::SetUp();
        g_sleepMilliseconds.clear();
        IdentityFields identity;
        identity.basicResolution = 100;
        identity.main = {1000, 1000};
        OpenWith(identity);
        GreyPage(100, 50);
    }
};

struct FocusCase {
    const char* name;
    Bytes pAnswers;  // to ESC 'p' 0xFF
    Bytes reply;     // to ESC 'q'
    std::int32_t result;
    std::uint32_t unread;
    bool measured = true;  // the wait and ESC 'q' follow
};

class FsAutoFocusReplyTest : public FsAutoFocusTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FsAutoFocusReplyTest, MeasuresAfterTheSettingsAndTwentySeconds) {
    const FocusCase& c = GetParam();
    AcceptSettings();
    Queue(c.pAnswers);
    Queue(c.reply);
    EXPECT_EQ(engine_->SetFocus(1, 7), c.result);
    // Two answers mean ESC 'p' was acknowledged and its parameter followed; after a single NAK the
    // 0xFF is not sent.
    const Bytes p = c.pAnswers.size() == 2 ? Concat({Esc('p'), Bytes{0xFF}}) : Esc('p');
    EXPECT_EQ(Written(), Concat({Fs('W'), SentParamBlock(), p, c.measured ? Esc('q') : Bytes{}}));
    EXPECT_EQ(g_sleepMilliseconds, c.measured ? std::vector<long>{20000} : std::vector<long>{});
    EXPECT_EQ(ScriptPendingReply(), c.unread);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_NONE);
}

// The position is the second data byte less 0x40: 0x50 gives 16, 0x3C gives -4. A failed
// measurement gives -100 and sets no error. A reply with 28 data bytes is still read; with 29 the
// engine stops after the header and leaves them unread.
INSTANTIATE_TEST_SUITE_P(
    Replies, FsAutoFocusReplyTest,
    ::testing::Values(
        FocusCase{"Position0x50", {kAckByte, kAckByte}, ReplyBytes(0x00, {0x00, 0x50}), 16, 0},
        FocusCase{"LongestReply", {kAckByte, kAckByte}, ReplyBytes(0x00, Concat({Bytes{0x00, 0x3C}, Bytes(26)})), -4,
                  0},
        // No measurement ran: ESC 'q' would only report the position of an earlier one.
        FocusCase{"EscPRefused", {kNakByte}, ReplyBytes(0x00, {0x02, 0x41}), -100, 6, false},
        FocusCase{"FailureBit", {kAckByte, kAckByte}, ReplyBytes(0x00, {0x01, 0x50}), -100, 0},
        FocusCase{"NoStx", {kAckByte, kAckByte}, {0x15, 0x00, 0x02, 0x00, 0x00, 0x50}, -100, 2},
        FocusCase{"ReplyLongerThanTheFocusData", {kAckByte, kAckByte}, ReplyBytes(0x00, Bytes(29)), -100, 29},
        FocusCase{"ReplyWithoutAPosition", {kAckByte, kAckByte}, ReplyBytes(0x00, {0x00}), -100, 0},
        FocusCase{"NoReply", {kAckByte, kAckByte}, {}, -100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FsAutoFocusTest, SettingsUseTheRecordsWindow) {
    record_.areaLeft = 30;
    record_.areaTop = 40;
    AcceptSettings();
    Queue({kAckByte, kAckByte});
    Queue(ReplyBytes(0x00, {0x00, 0x40}));
    EXPECT_EQ(engine_->SetFocus(1, 0), 0);
    ParamBlock expected{100, 30, 40, 100, 50, 0x00, 8, 0, 0, 255, 0x02, 0, 0, 0x01, 0, 0, 0, 0, 0};
    EXPECT_EQ(SentParamBlock(), expected.Encode());
}

// Without accepted settings nothing is measured, and the caller's own position comes back instead
// of -100.
TEST_F(FsAutoFocusTest, RefusedSettingsGiveBackThePositionWithError22) {
    Queue({kNakByte});
    EXPECT_EQ(engine_->SetFocus(1, 7), 7);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_DEVICE);
    EXPECT_EQ(Written(), Fs('W'));
    EXPECT_TRUE(g_sleepMilliseconds.empty());
    ScriptReset();
    record_.pixelType = TARNWICK_PIXEL_COLOUR_BITS;  // no format: nothing to send
    EXPECT_EQ(engine_->SetFocus(1, -5), -5);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_DEVICE);
    EXPECT_TRUE(Written().empty());
}

// SetFocus sends settings of its own, so the page prepared before it no longer counts:
// AcquireImage fails without sending anything.
TEST_F(FsAutoFocusTest, PreparedPageMustBePreparedAgain) {
    Prepare();
    AcceptSettings();
    Queue({kAckByte, kAckByte});
    Queue(ReplyBytes(0x00, {0x00, 0x40}));
    engine_->SetFocus(1, 0);
    std::vector<std::uint8_t> out;
    ScriptReset();
    Acquire(out, 4096, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_EMPTY_LINE);
    EXPECT_TRUE(Written().empty());
}

}  // namespace
}  // namespace tarnwick::test
