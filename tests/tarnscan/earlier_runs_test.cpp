// A run ended by SIGKILL leaves the new file of its unfinished page behind. The next run to the
// same destination removes it when its name proves it one of this user's, from a process that has
// ended, and names every other such file for the user without touching it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tarnscan_process.h"

namespace tarnscan::test {
namespace {

namespace fs = std::filesystem;

// Checks how a scan treats unfinished pages lying beside its destination. One test makes a real
// leftover by killing a large scan and lets the next run clean up; the table plants files with
// made-up names and compares what is removed and what is reported on the error stream. Both go
// through Scan, which uses this small page so that the second run is short and succeeds.
const std::vector<std::string> kSmallPage{"--mode", "Gray", "--resolution", "50", "-x", "20", "-y", "20"};

// The id of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    // _exit skips the exit handlers and buffered output the child inherited from the test program.
    if (child == 0) _exit(0);
    // Reaping matters: until it is waited for, the ended child stays a zombie whose id still
    // counts as an existing process.
    waitpid(child, nullptr, 0);
    return child;
}

TarnscanRun Scan(const std::string& path, bool dontScan = false) {
    std::vector<std::string> arguments = kSmallPage;
    if (dontScan) arguments.push_back("-n");
    arguments.insert(arguments.end(), {"-o", path});
    return RunTarnscanWithArguments(arguments);
}

TEST(KilledRun, ItsUnfinishedPageIsRemovedByTheNextRun) {
    TemporaryDirectory directory;
    const std::string path = directory.File("page.pgm");
    bool signalled = false;
    // A full page at 600 dpi, with progress shown, leaves time for the signal to land while the
    // page is running.
    const TarnscanRun killed = RunTarnscanSignalled(
        {"-p", "--mode", "Gray", "--resolution", "600", "-o", path},
        [](const std::string& m) { return PageRunning(m, "Scanning"); }, {SIGKILL}, signalled);
    // Had the page finished before the signal, there would be no leftover and the rest would prove
    // nothing.
    ASSERT_TRUE(signalled) << killed.err;
    const std::set<std::string> left = FolderEntries(directory.Path());
    // The single entry is the unfinished page under a name of its own; page.pgm does not exist
    // yet.
    ASSERT_EQ(left.size(), 1u) << "SIGKILL leaves the unfinished page behind";
    const std::string leftover = *left.begin();
    ASSERT_TRUE(leftover.starts_with(".page.pgm.tarnscan-")) << leftover;

    const TarnscanRun next = Scan(path);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_NE(next.err.find("removed " + directory.File(leftover)), std::string::npos) << next.err;
    EXPECT_EQ(FolderEntries(directory.Path()), std::set<std::string>{"page.pgm"});
}

enum class Owner { ThisUser, Nobody };

// The name comes from a function, not a string, so the process id in it is made when the row runs
// rather than when the table is set up.
struct LeftoverCase {
    const char* name;
    std::string (*entry)();  // the leftover's name, beside the destination page.pgm
    Owner owner;
    bool dontScan;
    bool removed;
    bool named;
};

std::string EndedRun() { return ".page.pgm.tarnscan-" + std::to_string(EndedProcess()) + "-a1B2c3"; }
// The test's own id, which is certain to be alive while the scan looks at the file.
std::string LiveRun() { return ".page.pgm.tarnscan-" + std::to_string(getpid()) + "-a1B2c3"; }
std::string WithoutProcessId() { return ".page.pgm.tarnscan-a1B2c3"; }
std::string OtherDestination() { return ".other.pgm.tarnscan-" + std::to_string(EndedProcess()) + "-a1B2c3"; }
// Seven characters after the last dash where the other names have six, so the file is neither
// removed nor mentioned.
std::string LongerSuffix() { return ".page.pgm.tarnscan-" + std::to_string(EndedProcess()) + "-a1B2c3d"; }

const LeftoverCase kLeftovers[] = {
    {"EndedRunOfThisUser", EndedRun, Owner::ThisUser, false, true, true},
    {"EndedRunOfThisUserDontScan", EndedRun, Owner::ThisUser, true, false, true},
    {"EndedRunOfAnotherUser", EndedRun, Owner::Nobody, false, false, true},
    {"RunStillGoing", LiveRun, Owner::ThisUser, false, false, true},
    {"NameWithoutProcessId", WithoutProcessId, Owner::ThisUser, false, false, true},
    {"AnotherDestination", OtherDestination, Owner::ThisUser, false, false, false},
    {"NotTheProgramsPattern", LongerSuffix, Owner::ThisUser, false, false, false},
};

class Leftover : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(Leftover, IsRemovedOnlyWhenItsNameProvesItsOrigin) {
    const LeftoverCase& leftover = GetParam();
    if (leftover.owner == Owner::Nobody && geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file of another user: the " << leftover.name << " row is not run";
    }
    TemporaryDirectory directory;
    // Called once and kept: another call would start another process and give a different name.
    const std::string name = leftover.entry();
    const std::string path = directory.File(name);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // scan starts.
    std::ofstream(path) << "an unfinished page";
    if (leftover.owner == Owner::Nobody) {
        ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }

    const TarnscanRun run = Scan(directory.File("page.pgm"), leftover.dontScan);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fs::exists(path), !leftover.removed);
    // Compares both ways: a row with named false fails if the path is mentioned at all.
    EXPECT_EQ(run.err.find(path) != std::string::npos, leftover.named) << run.err;
    if (leftover.named) {
        // Tells a removal from a mere note, so a file that stays cannot be reported as removed
        // without its note.
        EXPECT_NE(run.err.find(leftover.removed ? "tarnscan: removed " : "tarnscan: note: "), std::string::npos)
            << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Leftover, ::testing::ValuesIn(kLeftovers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnscan::test
