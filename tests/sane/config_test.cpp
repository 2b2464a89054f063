// tarnwick.conf and the folders it is looked for in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "config_file.h"
#include "temporary_directory.h"

namespace tarnwick::sane {
namespace {

// Ten lines in one text, the last without a newline. They also cover indentation, a carriage
// return at the line end and a tab as separator.
TEST(SaneConfig, DevicesPathsCommentsAndMistakes) {
    const BackendConfig config = ParseConfig(
        "# devices\n"
        "\n"
        "  sim esc-b8,adf,sheets=3  \r\n"
        "sim fs-b8\n"
        "sim fs-b8\n"
        "/opt/scanner/libtessport.so\n"
        "driver /opt/tarnwick/libtarnwick.so\n"
        "simulator\t/opt/tarnwick/libtessport.so\n"
        "sim\n"
        "usb 04b8:0110");
    // The repeated "sim fs-b8" adds no second entry and, as the warning count below shows, no
    // complaint. The driver and simulator lines set paths instead of adding devices.
    ASSERT_EQ(config.devices.size(), 3u);
    EXPECT_EQ(config.devices[0].Name(), "sim:esc-b8,adf,sheets=3");
    EXPECT_EQ(config.devices[1].Name(), "sim:fs-b8");
    EXPECT_EQ(config.devices[2].kind, DeviceEntry::Kind::PortLibrary);
    EXPECT_EQ(config.devices[2].Name(), "port:/opt/scanner/libtessport.so");
    EXPECT_EQ(config.driverPath, "/opt/tarnwick/libtarnwick.so");
    EXPECT_EQ(config.simulatorPath, "/opt/tarnwick/libtessport.so");
    ASSERT_EQ(config.warnings.size(), 2u);
    EXPECT_EQ(config.warnings[0], "line 9 not understood: sim");
    EXPECT_EQ(config.warnings[1], "line 10 not understood: usb 04b8:0110");

    // Addresses are compared: the result points into config.devices, so it is valid only while
    // that vector stays unchanged. The name matches with or without the "tarnwick:" prefix.
    EXPECT_EQ(FindDevice(config, "sim:fs-b8"), &config.devices[1]);
    EXPECT_EQ(FindDevice(config, "tarnwick:sim:fs-b8"), &config.devices[1]);
    EXPECT_EQ(FindDevice(config, "tarnwick:port:/opt/scanner/libtessport.so"), &config.devices[2]);
    // A name must match whole: neither a shortened profile nor one lacking "sim:" finds the
    // device.
    EXPECT_EQ(FindDevice(config, "sim:fs-b"), nullptr);
    EXPECT_EQ(FindDevice(config, "fs-b8"), nullptr);
}

TEST(SaneConfig, FoldersFromSaneConfigDir) {
    // Null stands for an unset variable and gives the default folder alone.
    EXPECT_EQ(ConfigDirectories(nullptr, "/etc/sane.d"), (std::vector<std::string>{"/etc/sane.d"}));
    EXPECT_EQ(ConfigDirectories("/a:/b", "/etc/sane.d"), (std::vector<std::string>{"/a", "/b"}));
    // A trailing colon adds the default folder after the listed ones; without it, as above, the
    // default is left out.
    EXPECT_EQ(ConfigDirectories("/a:", "/etc/sane.d"), (std::vector<std::string>{"/a", "/etc/sane.d"}));
    // An empty value behaves like an unset one.
    EXPECT_EQ(ConfigDirectories("", "/etc/sane.d"), (std::vector<std::string>{"/etc/sane.d"}));
}

TEST(SaneConfig, TheFirstFolderWithAFileWins) {
    const test::TemporaryDirectory directory("tarnwick-sane-config-");
    ASSERT_FALSE(directory.Path().empty());
    const std::filesystem::path root = directory.Path();
    std::filesystem::create_directories(root / "empty");
    std::filesystem::create_directories(root / "first");
    std::filesystem::create_directories(root / "second");
    std::ofstream(root / "first" / "tarnwick.conf") << "sim esc-b3\n";
    std::ofstream(root / "second" / "tarnwick.conf") << "sim esc-b8\n";
    bool found = false;
    // The folder without a file is passed over. Exactly one device, esc-b3, shows that the search
    // stops at the first file and does not merge the second.
    BackendConfig config = LoadConfig({(root / "empty").string(), (root / "first").string(), (root / "second").string()}, found);
    EXPECT_TRUE(found);
    ASSERT_EQ(config.devices.size(), 1u);
    EXPECT_EQ(config.devices[0].Name(), "sim:esc-b3");
    // found is still true from the previous call, so this also proves that LoadConfig resets it
    // when no folder has a file.
    config = LoadConfig({(root / "empty").string()}, found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(config.devices.empty());
}

}  // namespace
}  // namespace tarnwick::sane
