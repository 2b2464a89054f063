/*
 * Checks how a device's hardware configuration and device type become one interface code, and
 * which string resource names that code. Each case passes the code computed in the first step on
 * to the string lookup, so the two functions are tested as a chain.
 */
#include "core/interface_code.h"

#include <gtest/gtest.h>

#include "resource_ids.h"

namespace {

struct InterfaceCase {
    std::uint32_t hardwareConfiguration;
    std::uint32_t deviceType;
    std::uint32_t code;
    int stringId;
};

class InterfaceCodes : public testing::TestWithParam<InterfaceCase> {};

// In the table, configuration 2 becomes 0x1001 when the subtype is 2, and the other configurations
// come back unchanged. So {2, 0x00010002} gives 0x1001, while {4, 0x00010002} stays 4. Codes 1 and
// 8 show that a code without its own name falls back to IDS_UNIDENTIFIED.
TEST_P(InterfaceCodes, FollowHardwareConfigurationAndSubtype) {
    const InterfaceCase c = GetParam();
    const std::uint32_t code = ostrel::InterfaceCode(c.hardwareConfiguration, c.deviceType);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(ostrel::InterfaceStringId(code), c.stringId);
}

// Device type: scanner (1) in the high 16 bits, the subtype in the low 16 bits.
INSTANTIATE_TEST_SUITE_P(Table, InterfaceCodes,
                         testing::Values(InterfaceCase{2, 0x00010000, 2, IDS_INTERFACE_SCSI},
                                         InterfaceCase{2, 0x00010002, 0x1001, IDS_INTERFACE_1394},
                                         // Only the low 16 bits are the subtype.
                                         InterfaceCase{2, 0x00020001, 2, IDS_INTERFACE_SCSI},
                                         InterfaceCase{4, 0x00010000, 4, IDS_INTERFACE_USB},
                                         InterfaceCase{4, 0x00010002, 4, IDS_INTERFACE_USB},
                                         InterfaceCase{1, 0x00010002, 1, IDS_UNIDENTIFIED},
                                         InterfaceCase{8, 0x00010000, 8, IDS_UNIDENTIFIED},
                                         InterfaceCase{0x1001, 0, 0x1001, IDS_INTERFACE_1394}));

}  // namespace
