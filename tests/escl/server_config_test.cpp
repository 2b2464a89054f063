// The configuration file: every setting read, and a bad line named.
#include <gtest/gtest.h>

#include "server_config.h"

namespace tarnwick::escl {
namespace {

TEST(ConfigFile, ReadsEverySetting) {
    ServerConfig config;
    std::string error;
    // The text mixes in what has to be skipped or trimmed: a comment line, a blank line, a comment
    // after the port, and extra spaces around the name, whose inner space is kept.
    ASSERT_TRUE(
        ReadConfig("# a comment\n\nlisten localhost\nport 9000  # trailing\nname  Office scanner \n"
                   "job-timeout 30\nhigh-depth yes\ndiscovery no\ndriver /opt/t/libtarnwick.so\n"
                   "simulator /opt/t/libtessport.so\ndevice esc-b8,adf,sheets=3\ndevice usb:04b8:0110\n",
                   config, error))
        << error;
    // The word localhost is stored as a numeric address, not as it was written.
    EXPECT_EQ(config.listen, "127.0.0.1");
    EXPECT_EQ(config.port, 9000);
    EXPECT_EQ(config.name, "Office scanner");
    EXPECT_EQ(config.jobTimeout, std::chrono::seconds(30));
    EXPECT_TRUE(config.highDepth);
    EXPECT_FALSE(config.discovery);
    EXPECT_EQ(config.driverPath, "/opt/t/libtarnwick.so");
    EXPECT_EQ(config.simulatorPath, "/opt/t/libtessport.so");
    // A repeated device key adds an entry in file order instead of replacing the last one, and the
    // commas stay inside their entry.
    EXPECT_EQ(config.devices, (std::vector<std::string>{"esc-b8,adf,sheets=3", "usb:04b8:0110"}));
}

struct BadLine {
    const char* name;
    const char* text;
};

class ConfigBadLine : public testing::TestWithParam<BadLine> {};

TEST_P(ConfigBadLine, IsRefusedByNumber) {
    ServerConfig config;
    std::string error;
    // A good line goes first, so the bad one is the second; a count from zero or a fixed number
    // would show.
    EXPECT_FALSE(ReadConfig(std::string("port 8090\n") + GetParam().text + "\n", config, error));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
}

// The two numeric port cases sit just outside 1 to 65535, and the refused name has 64 characters.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConfigBadLine,
    testing::Values(BadLine{"UnknownKey", "colour blue"}, BadLine{"PortZero", "port 0"},
                    BadLine{"PortTooLarge", "port 65536"}, BadLine{"PortNotNumber", "port http"},
                    BadLine{"TimeoutZero", "job-timeout 0"}, BadLine{"YesNo", "discovery maybe"},
                    BadLine{"DeviceEmpty", "device"},
                    BadLine{"NameTooLong", "name 0123456789012345678901234567890123456789012345678901234567890123"}),
    [](const testing::TestParamInfo<BadLine>& info) { return info.param.name; });

TEST(CommandLine, OverridesTheFile) {
    // /dev/null reads as an empty file, so no file setting takes part in the results.
    const char* arguments[] = {"tarnwick-escl",  "--config",      "/dev/null", "--localhost", "--port",
                               "18090",          "--device",      "esc-b8",    "--device",    "fs-b8",
                               "--no-discovery", "--job-timeout", "5"};
    std::string error;
    const auto line = ReadCommandLine(static_cast<int>(std::size(arguments)), const_cast<char**>(arguments), error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->config.listen, "127.0.0.1");
    EXPECT_EQ(line->config.port, 18090);
    EXPECT_FALSE(line->config.discovery);
    EXPECT_EQ(line->config.jobTimeout, std::chrono::seconds(5));
    // Repeated --device options add up in order, as in the file.
    EXPECT_EQ(line->config.devices, (std::vector<std::string>{"esc-b8", "fs-b8"}));
}

TEST(CommandLine, RefusesAMissingConfigFileItWasGiven) {
    const char* arguments[] = {"tarnwick-escl", "--config", "/nonexistent/escl.conf"};
    std::string error;
    // A path given with --config has to be readable; the refusal also has to name it, or the user
    // could not tell which file was meant.
    EXPECT_FALSE(ReadCommandLine(3, const_cast<char**>(arguments), error));
    EXPECT_NE(error.find("/nonexistent/escl.conf"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::escl
