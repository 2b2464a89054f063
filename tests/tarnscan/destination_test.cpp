// Whatever -o names, a page that does not complete leaves it as it was, byte for byte, with its
// owner and permissions, and no file of its own behind; a complete page replaces a regular file
// (through a symbolic link, its target) in one step, keeping its owner and permissions, and is
// written into a device or a FIFO in place, which stays. A file this user could not write is
// never replaced: that is refused before the scan, and so is one that the folder's sticky bit
// keeps for its owner. --dont-scan says the same and touches nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

enum class Outcome { Complete, DriverError, Interrupt, SecondInterrupt, InterruptThenTerminate, Hangup, Terminate };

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
    // Signals of one kind sent together may arrive as one: a second signal of another kind.
    {Outcome::InterruptThenTerminate, "CtrlCThenTerminate", kLargePage, {SIGINT, SIGTERM}},
    {Outcome::Hangup, "Hangup", kLargePage, {SIGHUP}},
    {Outcome::Terminate, "Terminate", kLargePage, {SIGTERM}},
};

enum class Destination {
    NewFile,
    LongName,
    ExistingFile,
    Symlink,
    Fifo,
    CharacterDevice,
    ReadOnlyFolder,
    OthersFileAsRoot,
    OthersFile,
    OwnReadOnlyFile,
    OthersFileInStickyFolder,
};

struct DestinationCase {
    Destination destination;
    const char* name;
    bool refused;    // this user may not replace it: exit 5 and nothing changes, whatever the page does
    bool asNobody;   // when the test runs as root, tarnscan runs as nobody, for whom permissions apply
    bool needsRoot;  // files of another user are laid out: not run without root
};

const DestinationCase kDestinations[] = {
    {Destination::NewFile, "NewFile", false, false, false},
    // A name of the longest length a folder takes.
    {Destination::LongName, "LongName", false, false, false},
    {Destination::ExistingFile, "ExistingFile", false, false, false},
    {Destination::Symlink, "Symlink", false, false, false},
    {Destination::Fifo, "Fifo", false, false, false},
    {Destination::CharacterDevice, "CharacterDevice", false, false, false},
    // The user's file in a folder they may not write into.
    {Destination::ReadOnlyFolder, "ReadOnlyFolder", true, true, false},
    // Root scans over nobody's file, which stays nobody's.
    {Destination::OthersFileAsRoot, "OthersFileAsRoot", false, false, true},
    // Root's file (0644) in a folder nobody may write into.
    {Destination::OthersFile, "OthersFile", true, true, true},
    // Nobody's own file, read-only (0444).
    {Destination::OwnReadOnlyFile, "OwnReadOnlyFile", true, true, true},
    // Root's file, writable for everyone, in a sticky folder (1777) that root owns.
    {Destination::OthersFileInStickyFolder, "OthersFileInStickyFolder", true, true, true},
};

struct Identity {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    bool operator==(const Identity&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Identity& identity) {
    return out << identity.owner << ":" << identity.group << " " << std::oct << identity.mode << std::dec;
}

Identity IdentityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

// The page the complete outcome writes, scanned into a fresh file.
const std::string& ReferencePage() {
    static const std::string page = [] {
        TemporaryDirectory directory;
        std::vector<std::string> arguments = kSmallPage;
        arguments.insert(arguments.end(), {"-o", directory.File("reference.pnm")});
        RunTarnscanWithArguments(arguments);
        return ReadFile(directory.File("reference.pnm"));
    }();
    return page;
}

// A destination laid out in a folder of the test's own.
class DestinationLayout {
public:
    explicit DestinationLayout(const DestinationCase& destination) : case_(destination) {}

    // False (with `why`) when this machine cannot lay it out.
    bool Prepare(std::string& why) {
        if (case_.needsRoot && geteuid() != 0) {
            why = "needs root to lay out another user's files: the " + std::string(case_.name) + " row is not run";
            return false;
        }
        fs::create_directory(folder_);
        switch (case_.destination) {
            case Destination::NewFile: break;
            case Destination::LongName: path_ = folder_ + "/" + std::string(251, 'n') + ".pnm"; break;
            case Destination::ExistingFile: WriteOld(path_); break;
            case Destination::Symlink:
                WriteOld(folder_ + "/target.txt");
                fs::create_symlink("target.txt", path_);
                entries_.insert("target.txt");
                break;
            case Destination::Fifo:
                if (mkfifo(path_.c_str(), 0600) != 0) {
                    why = "mkfifo failed";
                    return false;
                }
                break;
            case Destination::CharacterDevice:
                // The null device's numbers.
                if (mknod(path_.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                    why = "mknod is not permitted here: the character device row is not run";
                    return false;
                }
                break;
            case Destination::ReadOnlyFolder:
                WriteOld(path_);
                chmod(folder_.c_str(), 0555);
                break;
            case Destination::OthersFileAsRoot:
                WriteOld(path_);
                if (chown(path_.c_str(), kNobody, kNobody) != 0 || chmod(path_.c_str(), 0640) != 0) {
                    why = "chown failed";
                    return false;
                }
                break;
            case Destination::OthersFile:
                WriteOld(path_);
                chmod(path_.c_str(), 0644);
                if (chown(folder_.c_str(), kNobody, kNobody) != 0) why = "chown failed";
                break;
            case Destination::OwnReadOnlyFile:
                WriteOld(path_);
                if (chown(path_.c_str(), kNobody, kNobody) != 0 || chown(folder_.c_str(), kNobody, kNobody) != 0) {
                    why = "chown failed";
                }
                chmod(path_.c_str(), 0444);
                break;
            case Destination::OthersFileInStickyFolder:
                WriteOld(path_);
                chmod(path_.c_str(), 0666);
                chmod(folder_.c_str(), 01777);
                break;
        }
        if (AsNobody()) chmod(directory_.Path().c_str(), 0755);
        if (!existing_.empty()) oldIdentity_ = IdentityOf(existing_);
        return why.empty();
    }

    bool AsNobody() const { return case_.asNobody && geteuid() == 0; }
    const std::string& Path() const { return path_; }

    // That the folder holds what `complete` (a page written) or the old state allows.
    void Check(bool complete, const std::string& received) {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        std::set<std::string> entries = entries_;
        if (complete || (case_.destination != Destination::NewFile && case_.destination != Destination::LongName)) {
            entries.insert(fs::path(path_).filename().string());
        }
        EXPECT_EQ(FolderEntries(folder_), entries) << "nothing of tarnscan's own is left behind";
        const std::string& expected = complete ? ReferencePage() : kOldContents;
        switch (case_.destination) {
            case Destination::NewFile:
            case Destination::LongName:
                if (complete) {
                    EXPECT_EQ(ReadFile(path_), expected);
                }
                break;
            case Destination::Symlink:
                EXPECT_TRUE(fs::is_symlink(path_));
                EXPECT_EQ(fs::read_symlink(path_), "target.txt");
                break;
            case Destination::Fifo:
                EXPECT_EQ(fs::status(path_).type(), fs::file_type::fifo);
                if (complete) {
                    EXPECT_EQ(received, expected);
                }
                break;
            case Destination::CharacterDevice: {
                struct stat info {};
                ASSERT_EQ(stat(path_.c_str(), &info), 0);
                EXPECT_TRUE(S_ISCHR(info.st_mode));
                EXPECT_EQ(info.st_rdev, makedev(1, 3));
                break;
            }
            default: break;
        }
        if (!existing_.empty()) {
            EXPECT_EQ(ReadFile(existing_), expected);
            EXPECT_EQ(IdentityOf(existing_), oldIdentity_) << "owner, group and permissions are kept";
        }
    }

private:
    void WriteOld(const std::string& path) {
        WriteAll(path, kOldContents);
        existing_ = path;
    }

    DestinationCase case_;
    TemporaryDirectory directory_;
    std::string folder_ = directory_.File("out");
    std::string path_ = folder_ + "/page.pnm";
    std::set<std::string> entries_;
    std::string existing_;  // the regular file the destination leads to, when there is one
    Identity oldIdentity_;
};

class DestinationTable : public ::testing::TestWithParam<std::tuple<DestinationCase, OutcomeCase>> {};

TEST_P(DestinationTable, LeavesOnDiskWhatTheOutcomeAllows) {
    const auto& [destination, outcome] = GetParam();
    ASSERT_FALSE(ReferencePage().empty());
    DestinationLayout layout(destination);
    std::string why;
    if (!layout.Prepare(why)) GTEST_SKIP() << why;
    const std::string path = layout.Path();
    std::string received;
    std::thread reader;
    if (destination.destination == Destination::Fifo) {
        reader = std::thread([&path, &received] { received = ReadFile(path); });
    }

    std::vector<std::string> arguments = outcome.arguments;
    arguments.insert(arguments.end(), {"-p", "-o", path});
    bool signalled = false;
    const TarnscanRun run = RunTarnscanSignalled(
        arguments, [](const std::string& m) { return PageRunning(m, "Scanning"); }, outcome.signals, signalled,
        layout.AsNobody());
    // A FIFO's reader ends when tarnscan closes its end, or here when tarnscan never opened it.
    if (reader.joinable()) {
        if (run.exitCode != 0) {
            const int unblock = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (unblock >= 0) close(unblock);
        }
        reader.join();
    }

    const bool complete = outcome.outcome == Outcome::Complete && !destination.refused;
    if (destination.refused) {
        EXPECT_EQ(run.exitCode, 5) << run.err;
        EXPECT_NE(Lowercase(run.err).find("permission denied"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Scanning ["), std::string::npos) << "refused only after scanning: " << run.err;
    } else if (complete) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
    } else if (outcome.outcome == Outcome::DriverError) {
        EXPECT_EQ(run.exitCode, 1) << run.err;
    } else {
        ASSERT_TRUE(signalled) << run.err;
        EXPECT_EQ(run.exitCode, 130) << run.err;
    }
    layout.Check(complete, received);
}

INSTANTIATE_TEST_SUITE_P(Table, DestinationTable,
                         ::testing::Combine(::testing::ValuesIn(kDestinations), ::testing::ValuesIn(kOutcomes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class DestinationCheck : public ::testing::TestWithParam<DestinationCase> {};

// --dont-scan refuses what a scan would refuse, and changes nothing either way.
TEST_P(DestinationCheck, DontScanSaysWhatAScanWouldDo) {
    DestinationLayout layout(GetParam());
    std::string why;
    if (!layout.Prepare(why)) GTEST_SKIP() << why;
    std::vector<std::string> arguments = kSmallPage;
    arguments.insert(arguments.end(), {"-n", "-o", layout.Path()});
    const TarnscanRun run = RunTarnscanWithArguments(arguments, layout.AsNobody());
    if (GetParam().refused) {
        EXPECT_EQ(run.exitCode, 5) << run.err;
        EXPECT_NE(Lowercase(run.err).find("permission denied"), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.exitCode, 0) << run.err;
    }
    layout.Check(false, "");
}

INSTANTIATE_TEST_SUITE_P(Table, DestinationCheck, ::testing::ValuesIn(kDestinations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnscan::test
