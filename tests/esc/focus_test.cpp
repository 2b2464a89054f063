// Automatic focus. Linux only: the test replaces nanosleep so that the 20-second wait is
// recorded instead of waited for; win32 test runs would really wait.
#include <ctime>

#include "esc_scanner.h"

namespace {
std::vector<long> g_sleptMilliseconds;
}

extern "C" int nanosleep(const struct timespec* request, struct timespec*) {
    g_sleptMilliseconds.push_back(static_cast<long>(request->tv_sec) * 1000 + request->tv_nsec / 1000000);
    return 0;
}

namespace tarnwick::test {
namespace {

// The settings of a grey page on a level-8 scanner: N C D B s Z L M K Q g R H A.
constexpr std::size_t kSettings = 14;

class AutoFocusTest : public EscEngineTest {
protected:
    void SetUp() override {
        EscEngineTest::SetUp();
        g_sleptMilliseconds.clear();
        OpenScanner();
        SetPage(TARNWICK_PIXEL_GRAY8, 16, 8);
    }

    // The scanner's answers up to the focus status request.
    static Bytes UntilStatus() { return Concat({StatusHeader(), Acks(2 * kSettings), Acks(2)}); }
};

struct FocusCase {
    std::string name;
    Bytes statusReply;
    int result;
    std::uint32_t unread = 0;
};

class FocusReplyTest : public AutoFocusTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusReplyTest, SendsTheSettingsWaitsAndReadsThePosition) {
    Queue(Concat({UntilStatus(), GetParam().statusReply}));
    EXPECT_EQ(engine_->SetFocus(1, 0), GetParam().result);
    EXPECT_EQ(g_sleptMilliseconds, std::vector<long>{20000});
    const Bytes written = Written();
    EXPECT_EQ(Slice(written, 0, 2), Esc('F'));
    EXPECT_EQ(After(written, Esc('A')), Concat({Bytes{0, 0, 0, 0, 16, 0, 8, 0}, Esc('p'), Bytes{0xFF}, Esc('q')}));
    EXPECT_EQ(ScriptPendingReply(), GetParam().unread);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FocusReplyTest,
    ::testing::Values(FocusCase{"PositionFound", ReplyBytes(0, {0x00, 0x50}), 16},
                      FocusCase{"RunFailed", ReplyBytes(0, {0x01, 0x50}), -100},
                      FocusCase{"NoStx", Bytes{0x15, 0, 2, 0}, -100, 0},
                      FocusCase{"OnlyOneDataByte", ReplyBytes(0, {0x00}), -100},
                      FocusCase{"PositionTwoFiftyFiveIsAFailure", ReplyBytes(0, {0x00, 0xFF}), -100},
                      FocusCase{"ReplyFillingTheBuffer", ReplyBytes(0, Concat({Bytes{0x00, 0x40}, Bytes(26, 0)})), 0},
                      FocusCase{"ReplyLongerThanTheBuffer", ReplyBytes(0, Concat({Bytes{0x00, 0x40}, Bytes(27, 0)})),
                                -100, 29}),
    [](const auto& info) { return info.param.name; });

TEST_F(AutoFocusTest, RefusedWindowDoesNotStopTheRunAndItsCodeStays) {
    record_.imageTop = 0x10000;  // level 8: no ESC 'A', code 34
    Queue(Concat({StatusHeader(), Acks(2 * (kSettings - 1)), Acks(2), ReplyBytes(0, {0x00, 0x42})}));
    EXPECT_EQ(engine_->SetFocus(1, 0), 2);
    EXPECT_EQ(Error(), TARNWICK_ERROR_WINDOW_ORIGIN);
    EXPECT_EQ(After(Written(), Esc('H')), Concat({Bytes{100, 100}, Esc('p'), Bytes{0xFF}, Esc('q')}));
}

TEST_F(AutoFocusTest, FocusThatChangesTheFormatMidPageStopsThePageInsteadOfOverrunningIt) {
    AcquireInfo info{};
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    ASSERT_EQ(Value(info.bytesPerLine), 16u);
    info.status = TARNWICK_ACQUIRE_LARGE_BUFFER;
    Queue(Concat({StatusHeader(), Acks(2 * kSettings), Acks(2), LineBlock(0, 16, 4, Pattern(4, 16))}));
    Bytes buffer(17, 0xEE);
    ASSERT_EQ(engine_->AcquireImage(buffer.data(), 16, &info), 0);

    SetPage(TARNWICK_PIXEL_RGB24, 16, 8);  // 48 bytes a line from now on
    Queue(Concat({UntilStatus(), ReplyBytes(0, {0x00, 0x40})}));
    ASSERT_EQ(engine_->SetFocus(1, 0), 0);
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), 16, &info), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
    EXPECT_EQ(buffer[16], 0xEE);
}

}  // namespace
}  // namespace tarnwick::test
