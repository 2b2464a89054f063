#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "file_system.h"
#include "interrupt.h"
#include "terminal.h"

namespace tarnscan {

OutputFile::OutputFile(std::FILE* stream, std::string name, std::string target, std::string temporary)
    : stream_(stream), name_(std::move(name)), target_(std::move(target)), temporary_(std::move(temporary)) {
    if (!temporary_.empty()) RemoveOnAbruptEnd(temporary_);
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, std::string& error) {
    if (path.empty() || path == "-") {
        os::UseBinaryStandardOutput();
        return std::unique_ptr<OutputFile>(new OutputFile(stdout, "standard output", "", ""));
    }
    const std::string target = os::FollowLinks(path);
    if (os::KindOf(target) == os::FileKind::Other) {
        // A device or a FIFO: written where it is.
        std::FILE* stream = std::fopen(target.c_str(), "wb");
        if (stream == nullptr) {
            error = "cannot open " + path + ": " + std::strerror(errno);
            return nullptr;
        }
        return std::unique_ptr<OutputFile>(new OutputFile(stream, path, target, ""));
    }
    std::string temporary;
    std::FILE* stream = os::CreateFileBeside(target, temporary, error);
    if (stream == nullptr) return nullptr;
    return std::unique_ptr<OutputFile>(new OutputFile(stream, path, target, temporary));
}

OutputFile::~OutputFile() {
    if (stream_ == nullptr) return;
    std::string ignored;
    Close(ignored);
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        RemoveOnAbruptEnd("");
    }
}

bool OutputFile::Close(std::string& error) {
    std::FILE* stream = stream_;
    stream_ = nullptr;
    const bool ok = stream == stdout ? std::fflush(stream) == 0 : std::fclose(stream) == 0;
    if (!ok) error = "writing " + name_ + " failed: " + std::strerror(errno);
    return ok;
}

bool OutputFile::Keep(std::string& error) {
    // The new file's data must be on the disk before it takes the old file's place.
    bool ok = temporary_.empty() || os::FlushToDisk(stream_);
    const int flushError = errno;
    ok = Close(error) && ok;
    if (!ok && error.empty()) error = "writing " + name_ + " failed: " + std::strerror(flushError);
    if (ok && !temporary_.empty()) ok = os::RenameOver(temporary_, target_, error);
    if (!temporary_.empty()) {
        if (!ok) std::remove(temporary_.c_str());
        RemoveOnAbruptEnd("");
    }
    return ok;
}

}  // namespace tarnscan
