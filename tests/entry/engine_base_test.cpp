// The engine base, the channel and the driver's load over the scripted port, in-process.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "channel/port_library.h"
#include "engine/scan_engine.h"
#include "entry/driver_module.h"
#include "esc/esc_engine.h"
#include "fs/fs_engine.h"
#include "wire.h"

namespace tarnwick {
namespace {

using test::Bytes;
using test::Concat;
using test::Esc;
using test::Queue;
using test::ReplyBytes;
using test::Written;

// The base operations made reachable; the scan operations are not under test here.
class TestEngine final : public ScanEngine {
public:
    using ScanEngine::ReadReply;
    using ScanEngine::ScanEngine;
    using ScanEngine::SendCommand;
    using ScanEngine::SendControl;
    using ScanEngine::SendEscByte;
    using ScanEngine::SendEscData;

    int EnableOption(std::uint32_t) override { return 0; }
    void Close() override {}
    int Open() override { return 0; }
    int GetScanError() override { return 0; }
    int AbortScan() override { return 0; }
    int InitAcquire(std::uint32_t, PMProgressCallback, AcquireInfo*) override { return 0; }
    int AcquireImage(void*, std::uint32_t, AcquireInfo*) override { return 0; }
    int GetOptionStatus(std::uint8_t*, std::uint32_t) override { return 0; }
    int SetFocus(std::uint32_t, std::int32_t) override { return 0; }
    int GetScanPaperSize(std::uint32_t, std::uint32_t*, std::uint32_t*) override { return 0; }
    std::uint8_t* Buffer() { return replyBuffer_; }
};

class EngineBaseTest : public ::testing::Test {
protected:
    // The script is reset before the port loads, so settings and counts from an earlier test
    // cannot reach this one.
    void SetUp() override {
        ScriptReset();
        port_ = PortLibrary::Load();
        ASSERT_NE(port_, nullptr);
        context_ = DriverContext{port_.get(), &record_};
        engine_ = std::make_unique<TestEngine>(context_);
    }

    // Declaration order matters: members are destroyed in reverse, so the engine goes before the
    // context, and the port and record that the context points to go last.
    ScannerRecord record_{};
    std::unique_ptr<PortLibrary> port_;
    DriverContext context_;
    std::unique_ptr<TestEngine> engine_;
};

// ---- paper-path flags ------------------------------------------------------------------

enum class Op { Feed, Eject, Reset, StartScan, StartScanWriteFails };

// One operation with the state expected after it. The steps of a case run on the same engine, so
// the flags left by one step are the starting point of the next.
struct Step {
    Op op;
    // Empty when nothing should be read: the operation is refused before sending, or it is a start
    // of scan, for which SendCommand takes no answer.
    std::optional<std::uint8_t> answer;  // the scanner's one-byte answer, if it gets to answer
    int result;                          // -1: the operation has no result to check
    bool fed;
    bool started;
    Bytes sent;
};

struct FlagCase {
    std::string name;
    std::vector<Step> steps;
};

const std::uint8_t kAck = test::kAckByte;
const std::uint8_t kNak = test::kNakByte;

class PaperFlagTest : public EngineBaseTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(PaperFlagTest, FollowsTheFeedScanEjectMachine) {
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const Step& step = GetParam().steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // Written() accumulates over the whole case, so its length is noted first and the step is
        // judged on the tail. For a refused second feed, before is 1, the output is still one byte
        // long and the tail is empty.
        const std::size_t before = Written().size();
        if (step.answer) Queue({*step.answer});
        int result = -1;
        switch (step.op) {
            case Op::Feed: result = engine_->FeedPaper(); break;
            case Op::Eject: result = engine_->EjectPaper(); break;
            case Op::Reset: result = engine_->ResetScanner(); break;
            case Op::StartScan: engine_->SendCommand('G', nullptr, 0); break;
            case Op::StartScanWriteFails:
                // The failing call is given by its number, counted from 1 since the script's
                // reset, so the next write is the count so far plus one.
                ScriptFailAt(SCRIPT_WRITE, ScriptCallCount(SCRIPT_WRITE) + 1, 0);
                // The write fails and SendCommand answers 0, yet the table expects ScanStarted()
                // to be true afterwards: the flags change on the attempt, not on its success.
                EXPECT_EQ(engine_->SendCommand('G', nullptr, 0), 0);
                break;
        }
        if (step.result >= 0) {
            EXPECT_EQ(result, step.result);
        }
        EXPECT_EQ(engine_->PaperFed(), step.fed);
        EXPECT_EQ(engine_->ScanStarted(), step.started);
        const Bytes all = Written();
        EXPECT_EQ(Bytes(all.begin() + static_cast<long>(before), all.end()), step.sent);
        // An answer left in the queue would be taken by the next step as its own.
        EXPECT_EQ(ScriptPendingReply(), 0u) << "the scanner's answer was not read";
    }
}

const Bytes kEm{0x19};
const Bytes kFf{0x0C};
const Bytes kG{0x1B, 'G'};
const Bytes kReset{0x1B, '@'};

// The cases walk the two flags. A feed answered with ACK sets fed, and a further feed or an eject
// is then refused unsent. 'G' clears fed and sets started, after which eject is allowed and clears
// started on ACK. A NAK leaves the flags alone for feed and eject, but reset clears them whatever
// the answer.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PaperFlagTest,
    ::testing::Values(
        FlagCase{"FeedTwiceRefusesTheSecondWithoutSending",
                 {{Op::Feed, kAck, 1, true, false, kEm}, {Op::Feed, std::nullopt, 0, true, false, {}}}},
        FlagCase{"EjectRightAfterFeedIsRefused",
                 {{Op::Feed, kAck, 1, true, false, kEm}, {Op::Eject, std::nullopt, 0, true, false, {}}}},
        FlagCase{"FeedScanEjectThenSecondEjectRefused",
                 {{Op::Feed, kAck, 1, true, false, kEm},
                  {Op::StartScan, std::nullopt, -1, false, true, kG},
                  {Op::Eject, kAck, 1, false, false, kFf},
                  {Op::Eject, std::nullopt, 0, false, false, {}}}},
        FlagCase{"FeedAfterScanIsAllowed",
                 {{Op::StartScan, std::nullopt, -1, false, true, kG}, {Op::Feed, kAck, 1, true, false, kEm}}},
        FlagCase{"FailedStartStillCountsAsScanned", {{Op::StartScanWriteFails, std::nullopt, -1, false, true, {}}}},
        FlagCase{"RefusedFeedChangesNothing", {{Op::Feed, kNak, 0, false, false, kEm}}},
        FlagCase{"RefusedEjectStaysScanned",
                 {{Op::StartScan, std::nullopt, -1, false, true, kG}, {Op::Eject, kNak, 0, false, true, kFf}}},
        FlagCase{"ResetGoesIdleEvenWhenRefused",
                 {{Op::Feed, kAck, 1, true, false, kEm},
                  {Op::Reset, kNak, 0, false, false, kReset},
                  {Op::Reset, kAck, 1, false, false, kReset}}}),
    [](const auto& info) { return info.param.name; });

// ---- control bytes and parameter exchanges ---------------------------------------------

TEST_F(EngineBaseTest, CancelWaitsForTheScannersAck) {
    Queue({kNak});
    EXPECT_EQ(engine_->SendControl(0x18), 0);
    Queue({kAck});
    EXPECT_EQ(engine_->SendControl(0x18), 1);
    EXPECT_EQ(Written(), (Bytes{0x18, 0x18}));
}

TEST_F(EngineBaseTest, OtherControlBytesSucceedOnceWritten) {
    Queue({kNak});  // must stay unread
    EXPECT_EQ(engine_->SendControl(kAck), 1);
    // The queued NAK is still pending, which shows that the result 1 came from the write alone.
    EXPECT_EQ(ScriptPendingReply(), 1u);
    ScriptFailAt(SCRIPT_WRITE, 2, 0);
    EXPECT_EQ(engine_->SendControl(kAck), 0);
}

TEST_F(EngineBaseTest, EscDataSendsPrefixAndDataBetweenAcks) {
    Bytes table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
    // Two answers are enough: one for the command, one for the prefix and table together. The
    // output is 2 + 1 + 256 = 259 bytes.
    Queue({kAck, kAck});
    ASSERT_EQ(engine_->SendEscData('z', 'R', table.data(), 256), 1);
    Bytes expected = Esc('z');
    expected.push_back('R');
    expected.insert(expected.end(), table.begin(), table.end());
    EXPECT_EQ(Written(), expected);
}

TEST_F(EngineBaseTest, EscDataWithoutPrefixAndEscByteSendOnlyTheData) {
    const Bytes matrix{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Two exchanges take two answers each. 0xFF as the prefix stands for no prefix, so the matrix
    // directly follows the command.
    Queue({kAck, kAck, kAck, kAck});
    ASSERT_EQ(engine_->SendEscData('m', 0xFF, matrix.data(), 9), 1);
    // The parameter is cut to its low byte: 0xFFFFFFFD, which is -3 as a signed 32-bit value, goes
    // out as 0xFD.
    ASSERT_EQ(engine_->SendEscByte('L', 0xFFFFFFFDu), 1);
    EXPECT_EQ(Written(), (Bytes{0x1B, 'm', 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x1B, 'L', 0xFD}));
}

struct FailingStepCase {
    const char* name;
    int failWrite;  // 0 = none
    Bytes answers;
    Bytes sent;
};

class FailingStepTest : public EngineBaseTest, public ::testing::WithParamInterface<FailingStepCase> {};

// SendEscByte runs write, answer, write, answer, and must stop at the first that fails. After a
// NAK to the command the 7 is not sent; after a NAK to the parameter it is already out, so the
// expected bytes end in 7. An empty queue counts as a failed answer.
TEST_P(FailingStepTest, EscDataStopsAtTheFirstFailingStep) {
    const FailingStepCase& c = GetParam();
    if (c.failWrite != 0) ScriptFailAt(SCRIPT_WRITE, static_cast<std::uint32_t>(c.failWrite), 0);
    Queue(c.answers);
    EXPECT_EQ(engine_->SendEscByte('Q', 7), 0);
    EXPECT_EQ(Written(), c.sent);
}

INSTANTIATE_TEST_SUITE_P(Steps, FailingStepTest,
                         ::testing::Values(FailingStepCase{"CommandNotWritten", 1, {}, {}},
                                           FailingStepCase{"CommandRefused", 0, {kNak}, {0x1B, 'Q'}},
                                           FailingStepCase{"ParameterNotWritten", 2, {kAck}, {0x1B, 'Q'}},
                                           FailingStepCase{"ParameterRefused", 0, {kAck, kNak}, {0x1B, 'Q', 7}},
                                           FailingStepCase{"NoAnswerAtAll", 0, {}, {0x1B, 'Q'}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineBaseTest, EscDataRefusesParametersBeyondItsBuffer) {
    // The vector is larger than the 260 bytes passed as the length. The refusal has to come before
    // the command is written, or the scanner would be left waiting for parameters.
    Bytes big(300);
    EXPECT_EQ(engine_->SendEscData('z', 'R', big.data(), 260), 0);
    EXPECT_TRUE(Written().empty());
}

// ---- replies ----------------------------------------------------------------------------

TEST_F(EngineBaseTest, ReplyLongerThanTheBufferIsNeverRead) {
    Queue(ReplyBytes(0x00, Bytes(147)));  // 147 data bytes behind a kept header: 151 > 150
    // The last argument is the number of header bytes kept in front of the data, and it counts
    // against the capacity.
    const Reply reply = engine_->ReadReply(engine_->Buffer(), 150, 4);
    EXPECT_EQ(reply.result, ReplyStatus::TooLong);
    EXPECT_EQ(reply.length, 147);
    EXPECT_EQ(ScriptPendingReply(), 147u);
}

TEST_F(EngineBaseTest, ReplyThatFitsExactlyIsRead) {
    // With the 4 header bytes kept, 146 data bytes fill the 150 exactly: data starts at index 4
    // and its last byte lands at 4 + 145 = 149.
    Bytes data(146, 0x5A);
    Queue(ReplyBytes(0x80, data));
    const Reply reply = engine_->ReadReply(engine_->Buffer(), 150, 4);
    ASSERT_TRUE(reply.Ok());
    EXPECT_EQ(reply.status, 0x80);
    EXPECT_EQ(engine_->Buffer()[149], 0x5A);
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

TEST_F(EngineBaseTest, ReplyWithoutStxOrDataFails) {
    Queue({0x03, 0x00, 0x01, 0x00, 0x41});
    EXPECT_EQ(engine_->ReadReply(engine_->Buffer(), 150, 0).result, ReplyStatus::NoStx);
    // Drops what the failed read left in the queue, so the second reply starts at its own first
    // byte. That reply announces more data than the single byte that follows.
    ScriptReset();
    Queue({0x02, 0x00, 0x05, 0x00, 0x41});
    EXPECT_EQ(engine_->ReadReply(engine_->Buffer(), 150, 0).result, ReplyStatus::ReadFailed);
}

// ---- shared tables ----------------------------------------------------------------------

TEST(GammaCode, MapsKnownGammasAndFallsBackToTwo) {
    const std::pair<std::uint16_t, std::uint8_t> cases[] = {
        {100, 0x01}, {220, 0x02}, {300, 0x00}, {280, 0x10}, {250, 0x20}, {180, 0x02}, {0, 0x02}};
    for (auto [gamma, code] : cases) EXPECT_EQ(ScanEngine::GammaCode(gamma), code) << gamma;
}

TEST_F(EngineBaseTest, HalftoneCountFollowsTheLevelDigit) {
    // The odd characters probe the edges: '/' sits just below '0', and '\x80' is negative where
    // char is signed. Both must give 0, as '0' does.
    const std::pair<char, int> cases[] = {{'7', 10}, {'4', 8}, {'5', 9}, {'2', 4}, {'1', 4}, {'3', 4},
                                          {'6', 10}, {'9', 10}, {'0', 0}, {'/', 0}, {'\x80', 0}};
    for (auto [digit, count] : cases) {
        // The engine sees the change because its context points at record_, so the digit is read
        // at call time.
        record_.levelString[1] = digit;
        EXPECT_EQ(engine_->HalftoneCount(), count) << "digit " << static_cast<int>(digit);
    }
}

// ---- load, probe and engine choice ------------------------------------------------------

class LoadDriverTest : public ::testing::Test {
protected:
    void SetUp() override { ScriptReset(); }
    // Module() is state shared by the tests in this process, so it is emptied after each one, even
    // when the load failed or was not tried.
    void TearDown() override { UnloadDriver(); }
};

struct ProbeCase {
    std::string name;
    Bytes reply;
    bool expectFs;
    // True in the cases where the identity reply could not be read in full; a complete reply
    // leaves the port closed.
    bool portLeftOpen;
};

class ProbeTest : public LoadDriverTest, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(ProbeTest, ChoosesTheEngineFromOneIdentityExchange) {
    Queue(GetParam().reply);
    ASSERT_TRUE(LoadDriver());
    EXPECT_EQ(Written(), Esc('I'));
    ASSERT_NE(Module().engine, nullptr);
    const bool isFs = dynamic_cast<FsEngine*>(Module().engine) != nullptr;
    const bool isEsc = dynamic_cast<EscEngine*>(Module().engine) != nullptr;
    EXPECT_EQ(isFs, GetParam().expectFs);
    EXPECT_EQ(isEsc, !GetParam().expectFs);
    EXPECT_EQ(Module().fsCapable, GetParam().expectFs ? 1u : 0u);
    EXPECT_EQ(ScriptIsOpen() != 0, GetParam().portLeftOpen);
}

// Bit 0x02 of the status byte decides: 0x02 picks the FS engine, while 0xFD has every other bit
// and picks ESC. NoStx, ShortData and the overlong reply carry that bit too, so a load that
// ignored the read failure would pick FS and fail here. The overlong reply has 151 data bytes, one
// more than the 150 that fit.
INSTANTIATE_TEST_SUITE_P(
    Replies, ProbeTest,
    ::testing::Values(ProbeCase{"OnlyTheFsBit", ReplyBytes(0x02, Bytes(20)), true, false},
                      ProbeCase{"EveryBitButFs", ReplyBytes(0xFD, Bytes(20)), false, false},
                      ProbeCase{"EmptyIdentity", ReplyBytes(0x02, {}), true, false},
                      ProbeCase{"SilentScanner", {}, false, true},
                      ProbeCase{"NoStx", Concat({Bytes{0x15, 0x02, 0x00, 0x00}}), false, true},
                      ProbeCase{"ShortData", Concat({Bytes{0x02, 0x02, 0x10, 0x00}, Bytes(5)}), false, true},
                      ProbeCase{"LongerThanTheReplyBuffer", ReplyBytes(0x02, Bytes(151)), false, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoadDriverTest, UnopenablePortStillLoadsWithTheEscEngine) {
    ScriptFailAt(SCRIPT_OPEN, 1, 1);
    ASSERT_TRUE(LoadDriver());
    EXPECT_NE(dynamic_cast<EscEngine*>(Module().engine), nullptr);
    EXPECT_TRUE(Written().empty());
}

TEST_F(LoadDriverTest, PortNotReadyFailsTheLoadAndKeepsNothing) {
    // With 1 the port reports itself not ready. The load must then leave Module() empty and make
    // no attempt to open the port.
    ScriptSetReady(1);
    EXPECT_FALSE(LoadDriver());
    EXPECT_EQ(Module().port, nullptr);
    EXPECT_EQ(Module().engine, nullptr);
    EXPECT_EQ(ScriptCallCount(SCRIPT_OPEN), 0u);
}

TEST_F(LoadDriverTest, UnloadTwiceIsHarmless) {
    Queue(ReplyBytes(0x00, {}));
    ASSERT_TRUE(LoadDriver());
    UnloadDriver();
    // The second call meets an empty module, and TearDown adds a third.
    UnloadDriver();
    EXPECT_EQ(Module().engine, nullptr);
    EXPECT_EQ(Module().port, nullptr);
}

struct InitCase {
    const char* name;
    std::int32_t opsys;
    std::uint32_t rootKey;
    std::string path;
    std::string settingName;
    std::uint32_t storageKind;
};

class PortInitTest : public LoadDriverTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(PortInitTest, InitialisesThePortWithTheSettingsLocationForTheOs) {
    const InitCase& c = GetParam();
    // Set before Load, because the settings location is passed to the port while it loads.
    ScriptSetOpsys(c.opsys);
    std::unique_ptr<PortLibrary> port = PortLibrary::Load();
    ASSERT_NE(port, nullptr);
    std::uint32_t rootKey = 99, storageKind = 99;
    char path[64], name[64], product[64];
    ASSERT_EQ(ScriptLastInit(&rootKey, &storageKind, path, name, product), 1);
    EXPECT_EQ(rootKey, c.rootKey);
    EXPECT_EQ(storageKind, c.storageKind);
    EXPECT_EQ(std::string(path), c.path);
    EXPECT_EQ(std::string(name), c.settingName);
    EXPECT_EQ(std::string(product), "TOLVEN");
}

// Systems 3 and 4 get a root key and a path with an empty setting name; systems 1 and 5 get
// win.ini with a setting name and root key 0. As 5 goes with 1, a plain "3 or higher" check would
// not do.
INSTANTIATE_TEST_SUITE_P(
    Systems, PortInitTest,
    ::testing::Values(InitCase{"Opsys3", 3, 0x80000001u, "Software\\VARDO\\Brevant", "", 0},
                      InitCase{"Opsys4", 4, 0x80000001u, "Software\\VARDO\\Brevant", "", 0},
                      InitCase{"Opsys1", 1, 0, "win.ini", "TOLVENDRV", 1},
                      InitCase{"Opsys5", 5, 0, "win.ini", "TOLVENDRV", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
