#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_system.h"

namespace tarnscan::os {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit: a loop ends somewhere

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permissions a new file gets from this process: 0666 less the umask.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(length));
        current = target.starts_with('/') ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

FileKind KindOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return errno == ENOENT ? FileKind::Absent : FileKind::Other;
    return S_ISREG(info.st_mode) ? FileKind::Regular : FileKind::Other;
}

std::FILE* CreateFileBeside(const std::string& target, std::string& temporaryPath, std::string& error) {
    const std::size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string folder = FolderOf(target);
    std::string pattern = folder + "/." + name + ".tarnscan-XXXXXX";
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        error = "cannot create a file in " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat existing {};
    const mode_t mode = stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : NewFileMode();
    std::FILE* stream = fchmod(descriptor, mode) == 0 ? fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
        error = "cannot prepare " + pattern + ": " + std::strerror(errno);
        close(descriptor);
        unlink(pattern.c_str());
        return nullptr;
    }
    temporaryPath = pattern;
    return stream;
}

bool IsSeekable(std::FILE* stream) { return lseek(fileno(stream), 0, SEEK_CUR) != -1; }

bool FlushToDisk(std::FILE* stream) { return std::fflush(stream) == 0 && fsync(fileno(stream)) == 0; }

bool RenameOver(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = "cannot replace " + to + ": " + std::strerror(errno);
    return false;
}

}  // namespace tarnscan::os
