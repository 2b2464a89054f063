// Whatever -o names, a page that does not complete leaves it as it was, byte for byte, and no
// file of its own behind; a complete page replaces a regular file (through a symbolic link, its
// target) in one step and is written into a device or a FIFO in place, which stays.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tarnscan_process.h"

namespace tarnscan::test {
namespace {

namespace fs = std::filesystem;

const std::string kOldContents = "the user's own file\n";

void WriteAll(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

enum class Outcome { Complete, DriverError, Interrupt, SecondInterrupt, Hangup, Terminate };

struct OutcomeCase {
    Outcome outcome;
    const char* name;
    std::vector<std::string> arguments;
    std::vector<int> signals;
};

// A small page that completes; a page whose link drops part-way; a large page that a signal
// ends part-way.
const std::vector<std::string> kSmallPage{"--mode", "Gray", "--resolution", "50", "-x", "20", "-y", "20"};
const std::vector<std::string> kLargePage{"--mode", "Gray", "--resolution", "600"};

const OutcomeCase kOutcomes[] = {
    {Outcome::Complete, "Complete", kSmallPage, {}},
    {Outcome::DriverError, "DriverError", {"-d", "esc-b8,disconnect=2", "--resolution", "100"}, {}},
    {Outcome::Interrupt, "CtrlC", kLargePage, {SIGINT}},
    {Outcome::SecondInterrupt, "SecondCtrlC", kLargePage, {SIGINT, SIGINT}},
    {Outcome::Hangup, "Hangup", kLargePage, {SIGHUP}},
    {Outcome::Terminate, "Terminate", kLargePage, {SIGTERM}},
};

enum class Destination { NewFile, ExistingFile, Symlink, Fifo, CharacterDevice, ReadOnlyFolder };

struct DestinationCase {
    Destination destination;
    const char* name;
};

const DestinationCase kDestinations[] = {
    {Destination::NewFile, "NewFile"},
    {Destination::ExistingFile, "ExistingFile"},
    {Destination::Symlink, "Symlink"},
    {Destination::Fifo, "Fifo"},
    {Destination::CharacterDevice, "CharacterDevice"},
    {Destination::ReadOnlyFolder, "ReadOnlyFolder"},
};

// The page the complete outcome writes, scanned into a fresh file.
const std::string& ReferencePage() {
    static const std::string page = [] {
        TemporaryDirectory directory;
        std::vector<std::string> arguments = kSmallPage;
        arguments.insert(arguments.end(), {"-o", directory.File("reference.pnm")});
        bool signalled = false;
        RunTarnscanSignalled(arguments, [](const std::string&) { return false; }, {}, signalled);
        return ReadFile(directory.File("reference.pnm"));
    }();
    return page;
}

class DestinationTable
    : public ::testing::TestWithParam<std::tuple<DestinationCase, OutcomeCase>> {};

TEST_P(DestinationTable, LeavesOnDiskWhatTheOutcomeAllows) {
    const auto& [destination, outcome] = GetParam();
    ASSERT_FALSE(ReferencePage().empty());
    TemporaryDirectory directory;
    const std::string folder = directory.File("out");
    fs::create_directory(folder);
    const std::string path = folder + "/page.pnm";
    std::set<std::string> expectedEntries{"page.pnm"};
    std::string received;
    std::thread reader;

    switch (destination.destination) {
        case Destination::NewFile: break;
        case Destination::ExistingFile: WriteAll(path, kOldContents); break;
        case Destination::Symlink:
            WriteAll(folder + "/target.txt", kOldContents);
            fs::create_symlink("target.txt", path);
            expectedEntries.insert("target.txt");
            break;
        case Destination::Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            reader = std::thread([&path, &received] { received = ReadFile(path); });
            break;
        case Destination::CharacterDevice:
            // The null device's numbers, in a folder of the test's own.
            if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                GTEST_SKIP() << "mknod is not permitted here: the character device row is not run";
            }
            break;
        case Destination::ReadOnlyFolder:
            WriteAll(path, kOldContents);
            // Root is not bound by a folder's permissions: tarnscan then runs as nobody.
            fs::permissions(directory.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            break;
    }

    std::vector<std::string> arguments = outcome.arguments;
    arguments.insert(arguments.end(), {"-p", "-o", path});
    bool signalled = false;
    const bool asNobody = destination.destination == Destination::ReadOnlyFolder && geteuid() == 0;
    const TarnscanRun run = RunTarnscanSignalled(
        arguments, [](const std::string& m) { return PageRunning(m, "Scanning"); }, outcome.signals, signalled,
        asNobody);
    // A FIFO's reader ends when tarnscan closes its end, or here when tarnscan never opened it.
    if (reader.joinable()) {
        if (run.exitCode != 0) {
            const int unblock = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (unblock >= 0) close(unblock);
        }
        reader.join();
    }
    fs::permissions(folder, fs::perms::owner_all);

    const bool readOnly = destination.destination == Destination::ReadOnlyFolder;
    const bool complete = outcome.outcome == Outcome::Complete && !readOnly;
    if (readOnly) {
        EXPECT_EQ(run.exitCode, 5) << run.err;
    } else if (complete) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
    } else if (outcome.outcome == Outcome::DriverError) {
        EXPECT_EQ(run.exitCode, 1) << run.err;
    } else {
        ASSERT_TRUE(signalled) << run.err;
        EXPECT_TRUE(run.exitCode == 130 || run.exitCode == 128 + outcome.signals.front()) << run.exitCode << run.err;
    }

    const std::string& expected = complete ? ReferencePage() : kOldContents;
    switch (destination.destination) {
        case Destination::NewFile:
            if (complete) {
                EXPECT_EQ(ReadFile(path), expected);
            } else {
                expectedEntries.clear();
            }
            break;
        case Destination::ExistingFile:
        case Destination::ReadOnlyFolder: EXPECT_EQ(ReadFile(path), expected); break;
        case Destination::Symlink:
            EXPECT_TRUE(fs::is_symlink(path));
            EXPECT_EQ(fs::read_symlink(path), "target.txt");
            EXPECT_EQ(ReadFile(folder + "/target.txt"), expected);
            break;
        case Destination::Fifo:
            EXPECT_EQ(fs::status(path).type(), fs::file_type::fifo);
            if (complete) {
                EXPECT_EQ(received, expected);
            }
            break;
        case Destination::CharacterDevice: {
            struct stat info {};
            ASSERT_EQ(stat(path.c_str(), &info), 0);
            EXPECT_TRUE(S_ISCHR(info.st_mode));
            EXPECT_EQ(info.st_rdev, makedev(1, 3));
            break;
        }
    }
    EXPECT_EQ(Entries(folder), expectedEntries) << "nothing of tarnscan's own is left behind";
}

INSTANTIATE_TEST_SUITE_P(Table, DestinationTable,
                         ::testing::Combine(::testing::ValuesIn(kDestinations), ::testing::ValuesIn(kOutcomes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace tarnscan::test
