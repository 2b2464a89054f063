#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "file_system.h"

namespace tarnscan::os {

// Links are not followed here: the Windows file functions follow them by themselves.
std::string FollowLinks(const std::string& path) { return path; }

FileKind KindOf(const std::string& path) {
    struct _stat64 info {};
    if (_stat64(path.c_str(), &info) != 0) return errno == ENOENT ? FileKind::Absent : FileKind::Other;
    return (info.st_mode & _S_IFMT) == _S_IFREG ? FileKind::Regular : FileKind::Other;
}

std::FILE* CreateFileBeside(const std::string& target, std::string& temporaryPath, std::string& error) {
    const std::size_t slash = target.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate =
            target + ".tarnscan-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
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

bool IsSeekable(std::FILE* stream) {
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))) == FILE_TYPE_DISK;
}

bool FlushToDisk(std::FILE* stream) { return std::fflush(stream) == 0 && _commit(_fileno(stream)) == 0; }

bool RenameOver(const std::string& from, const std::string& to, std::string& error) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
    error = "cannot replace " + to + " (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
}

}  // namespace tarnscan::os
