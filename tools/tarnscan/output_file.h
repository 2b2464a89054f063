// Where a page goes: a named file, or standard output. A page that does not complete is
// removed, so that no truncated image is left behind.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tarnscan {

class OutputFile {
public:
    // `path` empty: standard output.
    static std::unique_ptr<OutputFile> Open(const std::string& path, std::string& error);
    // An unfinished named file is removed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* Stream() const { return stream_; }
    const std::string& Name() const { return name_; }
    // Closes the file and keeps it; false when the data could not be written out.
    bool Keep(std::string& error);

private:
    OutputFile(std::FILE* stream, std::string path, bool named)
        : stream_(stream), name_(std::move(path)), named_(named) {}

    std::FILE* stream_;
    std::string name_;
    bool named_;
    bool kept_ = false;
};

}  // namespace tarnscan
