// The port library's session: a fresh device from TESSPORT_SIM at every DDInit.
#include <gtest/gtest.h>

#include "port_session.h"
#include "set_environment.h"
#include "wire.h"

namespace tessport_sim {
namespace {

TEST(PortSessionTest, InitReadsTheProfileAndStartsAFreshDevice) {
    // Set before Init, because the profile is read from the environment there.
    SetEnvironment("TESSPORT_SIM", "fs-b8,adf,sheets=1");
    PortSession session;
    session.Init();
    ASSERT_TRUE(session.IsReady());
    ASSERT_TRUE(session.Open());
    const std::uint8_t em = kEm;
    std::uint8_t answer = 0;
    ASSERT_TRUE(session.Write(&em, 1));
    ASSERT_TRUE(session.Read(&answer, 1));
    EXPECT_EQ(answer, kAck);
    ASSERT_TRUE(session.Write(&em, 1));
    ASSERT_TRUE(session.Read(&answer, 1));
    EXPECT_EQ(answer, kNak) << "the only sheet is used up";

    session.Init();  // the driver loaded again: the scanner is switched on anew
    ASSERT_TRUE(session.Open());
    ASSERT_TRUE(session.Write(&em, 1));
    // The new device has its one sheet again, so the EM that was just refused is acknowledged.
    ASSERT_TRUE(session.Read(&answer, 1));
    EXPECT_EQ(answer, kAck);
}

TEST(PortSessionTest, BadProfileLeavesThePortNotReady) {
    SetEnvironment("TESSPORT_SIM", "esc-b8,no-such-option");
    PortSession session;
    session.Init();
    // A profile that does not parse leaves the session without a working port; it does not fall
    // back to the default scanner, as an empty profile does.
    EXPECT_FALSE(session.IsReady());
    EXPECT_FALSE(session.Open());
    std::uint8_t byte = 0;
    EXPECT_FALSE(session.Read(&byte, 1));
}

TEST(PortSessionTest, EmptyProfileIsTheDefaultScanner) {
    SetEnvironment("TESSPORT_SIM", "");
    PortSession session;
    session.Init();
    ASSERT_TRUE(session.Open());
    const std::uint8_t identify[2] = {kEsc, 'I'};
    ASSERT_TRUE(session.Write(identify, 2));
    std::uint8_t header[4] = {};
    ASSERT_TRUE(session.Read(header, 4));
    std::uint8_t data[80] = {};
    // The identity is read in two steps: the 4-byte header gives the data length in bytes 2 and 3,
    // low byte first, and that many bytes follow. The length has to fit the 80-byte array.
    ASSERT_TRUE(session.Read(data, LoadLe16(header + 2)));
    EXPECT_EQ(header[1], 0x00);
    EXPECT_EQ(data[0], 'B');
    EXPECT_EQ(data[1], '8');
}

}  // namespace
}  // namespace tessport_sim
