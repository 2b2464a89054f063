#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "file_system.h"
#include "temporary_name.h"

namespace tarnscan::os {

// Links are not followed here: the Windows file functions follow them by themselves.
std::string FollowLinks(const std::string& path) { return path; }

FileKind KindOf(const std::string& path) {
    struct _stat64 info {};
    if (_stat64(path.c_str(), &info) != 0) return errno == ENOENT ? FileKind::Absent : FileKind::Other;
    return (info.st_mode & _S_IFMT) == _S_IFREG ? FileKind::Regular : FileKind::Other;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::size_t MaxFileNameLength() { return 255; }

bool MayReplace(const std::string& target, std::string& error) {
    if (_access(target.c_str(), 2) == 0 || errno == ENOENT) return true;
    error = "permission denied: this user may not write it (is it read-only?)";
    return false;
}

std::FILE* CreateFileBeside(const std::string& target, const std::string& namePrefix, std::string& temporaryPath,
                            std::string& error) {
    const std::string folder = FolderOf(target);
    const std::string base = folder + "\\" + namePrefix;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = std::to_string(attempt);
        const std::string candidate = base + std::string(kTemporarySuffixLength - suffix.size(), '0') + suffix;
        const int descriptor =
            _open(candidate.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        std::FILE* stream = _fdopen(descriptor, "wb");
        if (stream == nullptr) {
            _close(descriptor);
            std::remove(candidate.c_str());
            break;
        }
        temporaryPath = candidate;
        return stream;
    }
    error = "cannot create a file in " + folder + ": " + std::strerror(errno);
    return nullptr;
}

// Windows has no FIFOs that an open waits for: a device or a named pipe opens at once or fails.
std::FILE* OpenInPlace(const std::string& path, const std::function<bool()>&, std::string& error) {
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) error = "cannot open " + path + ": " + std::strerror(errno);
    return stream;
}

bool IsSeekable(std::FILE* stream) {
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))) == FILE_TYPE_DISK;
}

// A write into a pipe whose reader has gone fails with its own reason ("Broken pipe" or "Invalid
// argument"); the write end of an anonymous pipe cannot be asked beforehand.
bool ReaderGone(std::FILE*) { return false; }

bool CutBack(std::FILE* stream, std::uint64_t size) {
    const auto offset = static_cast<long long>(size);
    return IsSeekable(stream) && std::fflush(stream) == 0 && _chsize_s(_fileno(stream), offset) == 0 &&
           _fseeki64(stream, offset, SEEK_SET) == 0;
}

bool FlushToDisk(std::FILE* stream) { return std::fflush(stream) == 0 && _commit(_fileno(stream)) == 0; }

bool RenameOver(const std::string& from, const std::string& to, std::string& error) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
    error = "cannot replace " + to + " (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
}

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

bool ProcessAlive(unsigned long processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// Who may remove a file is the folder's permissions' business on Windows: a file the user can
// delete there counts as theirs.
bool OwnedByThisUser(const std::string& path) { return _access(path.c_str(), 2) == 0; }

}  // namespace tarnscan::os
