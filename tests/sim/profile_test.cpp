#include <gtest/gtest.h>

#include "profile.h"

namespace tessport_sim {
namespace {

TEST(ProfileTest, Placeholder) {
    DeviceProfile p;
    std::string error;
    EXPECT_TRUE(ParseProfile("", p, error));
}

}  // namespace
}  // namespace tessport_sim
