/*
 * Path, permission, stream and process operations for writing output files on POSIX.
 * CreateFileBeside makes a temporary file in the target's own folder, with the target's
 * permissions, so that a later RenameOver stays within one filesystem. FollowLinks finds the file
 * behind a symbolic link, as a rename onto the link would replace the link itself. OpenInPlace
 * opens a path directly instead. A returned stream belongs to the caller.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "file_system.h"
#include "temporary_name.h"

namespace tarnscan::os {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit: a loop ends somewhere

// The permissions a new file gets from this process: 0666 less the umask.
mode_t NewFileMode() {
    // umask() tells the old mask only by setting a new one, so the second call puts it back. A
    // mask of 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives the new file the old one's owner and group where this user may. Where the group cannot
// be kept, the file's group gets no more access than everyone else, as the new group was never
// granted the old one's.
mode_t TakeOwnership(int descriptor, const struct stat& existing) {
    mode_t mode = existing.st_mode & 07777;
    if (fchown(descriptor, existing.st_uid, existing.st_gid) == 0) return mode;
    // An owner of -1 stays unchanged: a user who may not give files away may still pass one to a
    // group of their own.
    if (fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid) == 0) return mode;
    // With 0664 everyone else has 4, so the group keeps at most 4 and loses its write bit: 0644.
    return mode & ~(070 & ~((mode & 07) << 3));
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::size_t MaxFileNameLength() { return NAME_MAX; }

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        // Some links report a size of 0, hence the 4096. readlink cuts a long target without an
        // error, so the extra byte tells a whole target from a cut one: a full buffer counts as
        // cut.
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's folder: "/a/link" pointing to "b/c" becomes
        // "/a/b/c".
        current = target.starts_with('/') ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

FileKind KindOf(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link to a missing file is Absent too. A path that cannot be
    // examined for another reason is Other.
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? FileKind::Absent : FileKind::Other;
    return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

// A rename asks for write access to the folder, not to the file, so a write-protected file would
// be replaced without this check.
bool MayReplace(const std::string& target, std::string& error) {
    struct stat file {};
    if (stat(target.c_str(), &file) != 0) return true;
    // The effective ids decide, as they do for an open.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        error = "permission denied: this user may not write it";
        return false;
    }
    struct stat folder {};
    const uid_t user = geteuid();
    // In a sticky folder only root, the file's owner and the folder's owner may rename over a
    // file.
    if (user != 0 && stat(FolderOf(target).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
        file.st_uid != user && folder.st_uid != user) {
        error = "permission denied: it belongs to another user, and its folder (sticky bit set) lets only a "
                "file's owner replace it";
        return false;
    }
    return true;
}

std::FILE* CreateFileBeside(const std::string& target, const std::string& namePrefix, std::string& temporaryPath,
                            std::string& error) {
    const std::string folder = FolderOf(target);
    std::string pattern = folder + "/" + namePrefix + std::string(kTemporarySuffixLength, 'X');
    // mkstemp writes the name it chose over the X's, so `pattern` is the real path from here on.
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        error = "cannot create a file in " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat existing {};
    // Ownership comes before fchmod, since changing the owner can clear the set-user-ID and
    // set-group-ID bits.
    const mode_t mode = stat(target.c_str(), &existing) == 0 ? TakeOwnership(descriptor, existing) : NewFileMode();
    std::FILE* stream = fchmod(descriptor, mode) == 0 ? fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
        // The message is built first, as close and unlink may change errno.
        error = "cannot prepare " + pattern + ": " + std::strerror(errno);
        close(descriptor);
        unlink(pattern.c_str());
        return nullptr;
    }
    temporaryPath = pattern;
    return stream;
}

std::FILE* OpenInPlace(const std::string& path, const std::function<bool()>& beforeWaiting, std::string& error) {
    // A FIFO without a reader refuses a non-blocking open; anything else opens at once.
    int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0 && errno == ENXIO) {
        if (!beforeWaiting()) {
            error = "cancelled before a reader opened " + path;
            return nullptr;
        }
        // This open blocks until a reader comes, which is why beforeWaiting may call it off first.
        descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    }
    std::FILE* stream = nullptr;
    if (descriptor >= 0) {
        const int flags = fcntl(descriptor, F_GETFL);
        // Without O_NONBLOCK a write to a full pipe waits instead of failing with EAGAIN.
        if (flags != -1 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) stream = fdopen(descriptor, "wb");
    }
    if (stream == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        if (descriptor >= 0) close(descriptor);
    }
    return stream;
}

bool IsSeekable(std::FILE* stream) { return lseek(fileno(stream), 0, SEEK_CUR) != -1; }

bool ReaderGone(std::FILE* stream) {
    // A pipe whose reader has gone reports an error condition to poll, which needs no write.
    struct pollfd descriptor {fileno(stream), 0, 0};
    return poll(&descriptor, 1, 0) == 1 && (descriptor.revents & POLLERR) != 0;
}

bool CutBack(std::FILE* stream, std::uint64_t size) {
    const auto offset = static_cast<off_t>(size);
    // The flush comes first, or buffered bytes would land after the cut. Without the seek the next
    // write would go to the old position and leave a gap of zeros.
    return IsSeekable(stream) && std::fflush(stream) == 0 && ftruncate(fileno(stream), offset) == 0 &&
           fseeko(stream, offset, SEEK_SET) == 0;
}

bool FlushToDisk(std::FILE* stream) { return std::fflush(stream) == 0 && fsync(fileno(stream)) == 0; }

bool RenameOver(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = "cannot replace " + to + ": " + std::strerror(errno);
    return false;
}

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

bool ProcessAlive(unsigned long processId) {
    const pid_t process = static_cast<pid_t>(processId);
    // kill takes 0 and negative numbers as process groups. The cast back catches ids too large for
    // pid_t, which could otherwise name another process.
    if (process <= 0 || static_cast<unsigned long>(process) != processId) return false;
    // Signal 0 only checks. EPERM means that the process exists but belongs to someone else, so it
    // counts as alive.
    return kill(process, 0) == 0 || errno != ESRCH;
}

bool OwnedByThisUser(const std::string& path) {
    struct stat info {};
    // lstat judges a link by its own owner, not its target's.
    return lstat(path.c_str(), &info) == 0 && info.st_uid == geteuid();
}

}  // namespace tarnscan::os
