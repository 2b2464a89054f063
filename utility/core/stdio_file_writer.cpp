#include "stdio_file_writer.h"

#include <utility>

namespace ostrel {

StdioFileWriter::StdioFileWriter(std::string path) : path_(std::move(path)) {}

StdioFileWriter::~StdioFileWriter() {
    Close();
}

bool StdioFileWriter::Create() {
    Close();
    file_ = std::fopen(path_.c_str(), "wb");
    return file_ != nullptr;
}

std::size_t StdioFileWriter::Write(const std::uint8_t* bytes, std::size_t count) {
    if (file_ == nullptr) {
        return 0;
    }
    const std::size_t written = std::fwrite(bytes, 1, count, file_);
    // Flushed per field so that a full disk shows up here and not unnoticed at close.
    return std::fflush(file_) == 0 ? written : 0;
}

void StdioFileWriter::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void StdioFileWriter::Remove() {
    std::remove(path_.c_str());
}

}  // namespace ostrel
