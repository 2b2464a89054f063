#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "terminal.h"

namespace tarnscan {

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, std::string& error) {
    if (path.empty()) {
        os::UseBinaryStandardOutput();
        return std::unique_ptr<OutputFile>(new OutputFile(stdout, "standard output", false));
    }
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<OutputFile>(new OutputFile(stream, path, true));
}

OutputFile::~OutputFile() {
    if (kept_ || !named_) return;
    std::fclose(stream_);
    std::remove(name_.c_str());
}

bool OutputFile::Keep(std::string& error) {
    kept_ = true;
    const bool ok = named_ ? std::fclose(stream_) == 0 : std::fflush(stream_) == 0;
    if (!ok) {
        error = "writing " + name_ + " failed: " + std::strerror(errno);
        if (named_) std::remove(name_.c_str());
    }
    return ok;
}

}  // namespace tarnscan
