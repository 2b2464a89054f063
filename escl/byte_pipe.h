// A bounded byte stream from the thread that scans a page to the thread that sends it: the
// writer waits while the pipe is full, so memory stays bounded whatever the page size, and
// either side may give up (a client gone, a cancelled job), which the other then sees.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>

namespace tarnwick::escl {

class BytePipe {
public:
    explicit BytePipe(std::size_t capacity) : capacity_(capacity) {}

    // Waits for room; false once the reader gave up.
    bool Write(const std::uint8_t* bytes, std::size_t count);
    // The writer is done: `complete` says whether everything was written.
    void CloseWriter(bool complete);
    // Waits for bytes; 0 at the end of the stream (see WriterComplete) or when the reader gave up.
    std::size_t Read(std::uint8_t* out, std::size_t room);
    void CloseReader();
    bool WriterComplete();

    // A write-only FILE* over the pipe (fopencookie), for writers that take a FILE*. The caller
    // closes it before CloseWriter.
    std::FILE* OpenStream();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::uint8_t> bytes_;
    std::size_t capacity_;
    bool writerClosed_ = false;
    bool writerComplete_ = false;
    bool readerClosed_ = false;
};

}  // namespace tarnwick::escl
