#pragma once

#include <cstdio>
#include <string>

#include "screen_cal_file.h"

namespace ostrel {

// A CalFileWriter over the C run-time's file functions, for one path given in the system's
// narrow encoding.
class StdioFileWriter : public CalFileWriter {
public:
    explicit StdioFileWriter(std::string path);
    ~StdioFileWriter() override;
    StdioFileWriter(const StdioFileWriter&) = delete;
    StdioFileWriter& operator=(const StdioFileWriter&) = delete;

    bool Create() override;
    std::size_t Write(const std::uint8_t* bytes, std::size_t count) override;
    void Close() override;
    void Remove() override;

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

}  // namespace ostrel
