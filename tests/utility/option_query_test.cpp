/*
 * Checks the query that asks a scanner which optional unit it has and turns the reply into a
 * string id. A scripted device serves a canned reply and records the traffic, so the tests can
 * check the result as well as the bytes sent and the size of each read. The query sends ESC 'f',
 * reads a 4-byte header and then reads as many bytes as the header announces. No value means the
 * query failed, while IDS_OPTION_NONE means the device answered and has neither unit.
 */
#include "core/option_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "resource_ids.h"

namespace {

using ostrel::QueryOptionStringId;

// A device that answers ESC 'f' with a canned reply and records what it was asked.
class ScriptedDevice : public ostrel::RawDevice {
public:
    explicit ScriptedDevice(std::vector<std::uint8_t> reply) : reply_(std::move(reply)) {}

    bool Write(const std::uint8_t* bytes, std::size_t count) override {
        written.insert(written.end(), bytes, bytes + count);
        return writeSucceeds;
    }
    bool Read(std::uint8_t* buffer, std::size_t count) override {
        readSizes.push_back(count);
        // The size is recorded before this test, so the first read is number 1 and a failed read
        // still shows up in readSizes.
        if (readSizes.size() == failReadNumber) return false;
        // A request beyond the end of the reply is cut to what is left and still succeeds; the
        // rest of the buffer stays untouched.
        const std::size_t available = std::min(count, reply_.size() - position_);
        std::copy_n(reply_.begin() + static_cast<std::ptrdiff_t>(position_), available, buffer);
        position_ += available;
        return true;
    }

    bool writeSucceeds = true;
    std::size_t failReadNumber = 0;  // 1-based; 0 never
    std::vector<std::uint8_t> written;
    std::vector<std::size_t> readSizes;

private:
    std::vector<std::uint8_t> reply_;
    std::size_t position_ = 0;
};

// Builds a reply of a 4-byte header and `length` payload bytes. The length is stored low byte
// first: 42 becomes 2A 00 and 200 becomes C8 00. It has to fit in 16 bits. The unit bytes sit at
// payload offsets 1 and 6 and are left out when the payload is too short to hold them.
std::vector<std::uint8_t> Reply(std::uint8_t first, std::size_t length, std::uint8_t adf, std::uint8_t tpu) {
    std::vector<std::uint8_t> reply(4 + length, 0);
    reply[0] = first;
    reply[2] = static_cast<std::uint8_t>(length & 0xFF);
    reply[3] = static_cast<std::uint8_t>(length >> 8);
    if (length > 1) reply[4 + 1] = adf;
    if (length > 6) reply[4 + 6] = tpu;
    return reply;
}

struct OptionCase {
    const char* name;
    std::uint8_t adf;
    std::uint8_t tpu;
    int expected;
};

class OptionReplies : public testing::TestWithParam<OptionCase> {};

// Exactly two reads are expected, the header and then the announced 42 bytes. When both units
// report themselves, the document feeder's bit decides.
TEST_P(OptionReplies, NameTheInstalledUnit) {
    const OptionCase c = GetParam();
    ScriptedDevice device(Reply(0x02, 42, c.adf, c.tpu));
    EXPECT_EQ(QueryOptionStringId(device), c.expected);
    EXPECT_EQ(device.written, (std::vector<std::uint8_t>{0x1B, 0x66}));
    EXPECT_EQ(device.readSizes, (std::vector<std::size_t>{4, 42}));
}

INSTANTIATE_TEST_SUITE_P(Units, OptionReplies,
                         testing::Values(OptionCase{"adf", 0x80, 0x00, IDS_OPTION_ADF},
                                         OptionCase{"tpu", 0x00, 0x80, IDS_OPTION_TPU},
                                         OptionCase{"adfBeforeTpu", 0x80, 0x80, IDS_OPTION_ADF},
                                         OptionCase{"none", 0x00, 0x00, IDS_OPTION_NONE},
                                         // Only bit 7 tells that a unit is installed.
                                         OptionCase{"otherBits", 0x7F, 0x7F, IDS_OPTION_NONE}),
                         [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// 76 payload bytes are the most that is accepted, which makes 80 with the header.
TEST(OptionQuery, LongestReplyThatFitsIsRead) {
    ScriptedDevice device(Reply(0x02, 76, 0x00, 0x80));
    EXPECT_EQ(QueryOptionStringId(device), IDS_OPTION_TPU);
    EXPECT_EQ(device.readSizes, (std::vector<std::size_t>{4, 76}));
}

// Both unit bits are set in these replies, so a query that went on to evaluate them would return a
// string id. The single read of 4 shows that the length is checked before the payload is
// requested.
TEST(OptionQuery, OverlongReplyIsRefusedWithoutReadingIt) {
    for (const std::size_t length : {77u, 200u, 65535u}) {
        ScriptedDevice device(Reply(0x02, length, 0x80, 0x80));
        EXPECT_EQ(QueryOptionStringId(device), std::nullopt) << length;
        EXPECT_EQ(device.readSizes, (std::vector<std::size_t>{4})) << length;
    }
}

// A payload of 6 bytes ends at offset 5, just before the TPU byte, so the 0x80 passed to Reply
// never gets into it.
TEST(OptionQuery, ShortReplyCountsMissingBytesAsClear) {
    ScriptedDevice tpuByteMissing(Reply(0x02, 6, 0x00, 0x80));
    EXPECT_EQ(QueryOptionStringId(tpuByteMissing), IDS_OPTION_NONE);
    ScriptedDevice empty(Reply(0x02, 0, 0x80, 0x80));
    EXPECT_EQ(QueryOptionStringId(empty), IDS_OPTION_NONE);
}

TEST(OptionQuery, FailuresGiveNoText) {
    ScriptedDevice noStx(Reply(0x15, 42, 0x80, 0x00));
    EXPECT_EQ(QueryOptionStringId(noStx), std::nullopt);
    // A wrong first byte ends the query after the header; the payload is not fetched.
    EXPECT_EQ(noStx.readSizes.size(), 1u);

    ScriptedDevice writeFails(Reply(0x02, 42, 0x80, 0x00));
    writeFails.writeSucceeds = false;
    EXPECT_EQ(QueryOptionStringId(writeFails), std::nullopt);
    EXPECT_TRUE(writeFails.readSizes.empty());

    // Read 1 is the header and read 2 the payload. The canned reply reports a feeder, so only the
    // failed read can explain the missing result.
    for (const std::size_t failing : {1u, 2u}) {
        ScriptedDevice readFails(Reply(0x02, 42, 0x80, 0x00));
        readFails.failReadNumber = failing;
        EXPECT_EQ(QueryOptionStringId(readFails), std::nullopt) << "read " << failing;
    }
}

}  // namespace
