// A scanner that misbehaves on request: failing calls, refusals, error bits, odd replies and blocks,
// a link that drops in mid-page.
#include "conversation.h"

namespace tessport_sim {
namespace {

struct FaultCase {
    const char* profile;
    char call;  // 'r' read, 'w' write, 'o' open
    std::vector<bool> succeeds;  // calls 1, 2, ... of that kind
};

// A plain number in the profile makes just that call fail, while a trailing plus makes it and the
// later ones fail. fail-read=2 gives true, false, true, true; fail-read=2+ gives true, false,
// false, false.
TEST(HostileTest, ChosenCallsFailOnceOrFromThenOn) {
    const FaultCase cases[] = {
        {"esc-b8,fail-read=2", 'r', {true, false, true, true}},
        {"esc-b8,fail-read=2+", 'r', {true, false, false, false}},
        {"esc-b8,fail-write=1", 'w', {false, true, true}},
        {"esc-b8,fail-write=3+", 'w', {true, true, false, false}},
        {"esc-b8,fail-open=1", 'o', {false, true}},
        {"esc-b8,fail-open=2+", 'o', {true, false, false}},
    };
    for (const FaultCase& c : cases) {
        DeviceProfile profile;
        std::string error;
        ASSERT_TRUE(ParseProfile(c.profile, profile, error));
        Device device(profile, MakeTestChart(8.5, 11.7));
        // Reads and writes need an open port, but in the open cases this call would itself be
        // counted and use up fail-open=1 before the loop begins.
        if (c.call != 'o') {
            ASSERT_TRUE(device.Open());
        }
        for (std::size_t i = 0; i < c.succeeds.size(); ++i) {
            bool ok = false;
            if (c.call == 'o') {
                ok = device.Open();
            } else if (c.call == 'w') {
                ok = device.Write("\x1b@", 2);
            } else {
                // A reset is written before each read so that there is an ACK to fetch. Reads and
                // writes are counted apart, so this does not shift the number of the failing read.
                ASSERT_TRUE(device.Write("\x1b@", 2));
                std::uint8_t ack = 0;
                ok = device.Read(&ack, 1);
                if (ok) {
                    EXPECT_EQ(ack, kAck);
                }
            }
            EXPECT_EQ(ok, c.succeeds[i]) << c.profile << " call " << i + 1;
        }
    }
}

TEST(HostileTest, ChosenCommandLettersAreRefused) {
    // The letters apply to both command sets: 'I' is refused after ESC and after FS, while '@',
    // which is not listed, still works.
    Conversation talk("fs-b8,nak=IG");
    EXPECT_EQ(talk.Esc('I'), kNak);
    EXPECT_EQ(talk.Fs('I'), kNak);
    EXPECT_EQ(talk.Esc('G'), kNak);
    EXPECT_EQ(talk.Esc('@'), kAck);
}

TEST(HostileTest, ReplyHeaderStatusCarriesTheChosenBits) {
    Conversation talk("fs-b8,status=0x80");
    auto reply = talk.EscRequest('I');
    ASSERT_TRUE(reply);
    // The chosen 0x80 is added to the 0x02 already in the header status; it does not replace it.
    EXPECT_EQ(reply->status, 0x82);
}

// Once the 4-byte header is read, Pending shows what was really sent, whatever length was
// announced. With reply-extra=f:10 the header still says 16 but 26 bytes wait.
TEST(HostileTest, RepliesCanAnnounceMoreThanAnyBufferOrCarryMoreThanAnnounced) {
    struct Case {
        const char* profile;
        char letter;
        std::uint16_t announced;
        std::size_t carried;
    };
    const Case cases[] = {
        {"esc-b8,reply-length=I:200", 'I', 200, 200},
        {"esc-b8,reply-length=f:65535", 'f', 65535, 65535},
        {"esc-b8,reply-length=q:0", 'q', 0, 0},
        {"esc-b8,reply-extra=f:10", 'f', 16, 26},
    };
    for (const Case& c : cases) {
        Conversation talk(c.profile);
        ASSERT_TRUE(talk.Send({kEsc, static_cast<std::uint8_t>(c.letter)}));
        auto header = talk.Receive(4);
        ASSERT_TRUE(header) << c.profile;
        EXPECT_EQ(LoadLe16(&(*header)[2]), c.announced) << c.profile;
        EXPECT_EQ(talk.Pending(), c.carried) << c.profile;
    }
    Conversation fs("fs-b8,reply-length=I:79");
    ASSERT_TRUE(fs.Send({kFs, 'I'}));
    // The FS identity has no length field, so a short one shows only when the read of 80 bytes
    // fails.
    EXPECT_FALSE(fs.Receive(80)) << "an FS identity one byte short";
}

// An ESC page of 16 x 6 grey pixels at 100 dpi in blocks of 2 lines.
class EscPageTest : public ::testing::Test {
protected:
    // Must run first in each test, since it creates talk. No colour or depth is sent, so the page
    // uses the device's own settings of one byte per pixel: a block is 2 * 16 = 32 bytes, and six
    // lines make three blocks.
    void Start(const char* profile) {
        talk = std::make_unique<Conversation>(profile);
        ASSERT_TRUE(talk->Setting('R', Concat({Le16(100), Le16(100)})));
        ASSERT_TRUE(talk->Setting('A', Concat({Le16(0), Le16(0), Le16(16), Le16(6)})));
        ASSERT_TRUE(talk->Setting1('d', 2));
        ASSERT_TRUE(talk->Send({kEsc, 'G'}));
    }
    Bytes Header() {
        auto header = talk->Receive(6);
        EXPECT_TRUE(header);
        // Six zero bytes stand in for a missing header, so callers can still index it after the
        // failure is recorded.
        return header.value_or(Bytes(6, 0));
    }
    std::unique_ptr<Conversation> talk;
};

TEST_F(EscPageTest, ZeroLineBlockEndsThePage) {
    Start("esc-b8,zero-block=2");
    EXPECT_EQ(LoadLe16(&Header()[4]), 2u);
    ASSERT_TRUE(talk->Receive(32));
    ASSERT_TRUE(talk->Send({kAck}));
    // The status is 0, without the final bit 0x20, so it is the zero line count alone that ends
    // the page.
    EXPECT_EQ(Header(), Bytes({kStx, 0, 0, 0, 0, 0}));
    EXPECT_EQ(talk->Pending(), 0u);
    ASSERT_TRUE(talk->Send({kAck}));
    EXPECT_EQ(talk->Pending(), 0u);
}

TEST_F(EscPageTest, ErrorBlockCarriesBit7AndEndsThePage) {
    Start("esc-b8,error-block=1");
    // The failing block still brings its 32 bytes of data. Its final bit is not set, yet no
    // further block follows the ACK although four lines are left.
    EXPECT_EQ(Header()[1], 0x80);
    ASSERT_TRUE(talk->Receive(32));
    ASSERT_TRUE(talk->Send({kAck}));
    EXPECT_EQ(talk->Pending(), 0u);
}

TEST_F(EscPageTest, BlocksCanCarryMoreThanAnnounced) {
    Start("esc-b8,block-extra=5");
    EXPECT_EQ(LoadLe16(&Header()[4]), 2u);
    // The header has been taken already, so this counts the 32 announced bytes and the five extra
    // ones.
    EXPECT_EQ(talk->Pending(), 32u + 5u);
}

TEST_F(EscPageTest, BlocksCanAnnounceMoreLinesThanThePageHas) {
    Start("esc-b8,block-lines=5000");
    // Kept in a variable because two fields are checked; calling Header again would read six more
    // bytes.
    Bytes header = Header();
    EXPECT_EQ(LoadLe16(&header[4]), 5000u);
    EXPECT_EQ(header[1], 0x20);
    // The announced lines are really sent, 80000 bytes in all, in one block marked final.
    EXPECT_EQ(talk->Pending(), 5000u * 16u);
}

TEST_F(EscPageTest, LinkDropsAfterTheChosenBlockAndEveryLaterCallFails) {
    Start("esc-b8,disconnect=1");
    Header();
    // The first block still arrives whole. After that sending, receiving, opening and the ready
    // check all fail, so opening again does not restore the link.
    ASSERT_TRUE(talk->Receive(32));
    EXPECT_TRUE(talk->Dev().Disconnected());
    EXPECT_FALSE(talk->Send({kAck}));
    EXPECT_FALSE(talk->Receive(1));
    EXPECT_FALSE(talk->Dev().Open());
    EXPECT_FALSE(talk->Dev().IsReady());
}

TEST(HostileTest, FsBlocksCanCarryTheErrorBitOrAnnounceMoreThanABuffer) {
    // Uses the FS 'W' layout: resolutions at 0 and 4, width at 16, height at 20, depth at 25 and
    // lines per block at 28.
    Bytes block(64, 0);
    StoreLe32(&block[0], 100);
    StoreLe32(&block[4], 100);
    StoreLe32(&block[16], 16);
    StoreLe32(&block[20], 6);
    block[25] = 8;
    block[28] = 2;
    {
        Conversation talk("fs-b8,error-block=2");
        ASSERT_EQ(talk.Fs('W'), kAck);
        ASSERT_EQ(talk.Answer(block), kAck);
        ASSERT_TRUE(talk.Send({kFs, 'G'}));
        auto first = talk.Receive(14 + 32 + 1);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->back(), 0x00);
        ASSERT_TRUE(talk.Send({kAck}));
        auto second = talk.Receive(32 + 1);
        ASSERT_TRUE(second);
        // In an FS page the error bit comes in the byte after the data, so the reader has the
        // whole block before it learns of the error. The third block is not sent.
        EXPECT_EQ(second->back(), 0x80);
        ASSERT_TRUE(talk.Send({kAck}));
        EXPECT_EQ(talk.Pending(), 0u) << "the page ends with the error";
    }
    {
        Conversation talk("fs-b8,fs-block-bytes=100000");
        // The block is reused with a larger window. Two lines would be 800 bytes, but the profile
        // sets the block size to 100000, leaving 20000 for the last block.
        StoreLe32(&block[16], 400);
        StoreLe32(&block[20], 300);  // 120000 bytes
        ASSERT_EQ(talk.Fs('W'), kAck);
        ASSERT_EQ(talk.Answer(block), kAck);
        ASSERT_TRUE(talk.Send({kFs, 'G'}));
        auto start = talk.Receive(14);
        ASSERT_TRUE(start);
        EXPECT_EQ(LoadLe32(&(*start)[2]), 100000u);
        EXPECT_EQ(LoadLe32(&(*start)[6]), 1u);
        EXPECT_EQ(LoadLe32(&(*start)[10]), 20000u);
        // Only the first block and its status byte are waiting; the remaining 20000 bytes are held
        // back until an ACK.
        EXPECT_EQ(talk.Pending(), 100000u + 1u);
    }
}

TEST(HostileTest, NotReadyPortReportsSo) {
    Conversation talk("esc-b8,not-ready");
    EXPECT_FALSE(talk.Dev().IsReady());
    // A second device without the option shows that the result comes from not-ready and not from a
    // port that has yet to be opened.
    Conversation fine("esc-b8");
    EXPECT_TRUE(fine.Dev().IsReady());
}

}  // namespace
}  // namespace tessport_sim
