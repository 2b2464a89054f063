/*
 * Moves bytes between two threads through one buffer of limited size under one mutex. Both sides
 * wait on the same condition variable, so every change wakes all waiters and each rechecks its own
 * condition. Closing the writer leaves queued bytes readable; closing the reader discards them and
 * releases whichever side is waiting.
 */
#include "byte_pipe.h"

#include <algorithm>
#include <cerrno>

namespace tarnwick::escl {

bool BytePipe::Write(const std::uint8_t* bytes, std::size_t count) {
    std::unique_lock lock(mutex_);
    while (count > 0) {
        changed_.wait(lock, [this] { return readerClosed_ || bytes_.size() < capacity_; });
        if (readerClosed_) return false;
        // A write larger than the free room goes in pieces: with capacity 10, 8 bytes queued and 5
        // to write, 2 go in now and 3 once a read makes room.
        const std::size_t part = std::min(count, capacity_ - bytes_.size());
        bytes_.insert(bytes_.end(), bytes, bytes + part);
        bytes += part;
        count -= part;
        changed_.notify_all();
    }
    return true;
}

void BytePipe::CloseWriter(bool complete) {
    std::lock_guard lock(mutex_);
    writerClosed_ = true;
    writerComplete_ = complete;
    changed_.notify_all();
}

std::size_t BytePipe::Read(std::uint8_t* out, std::size_t room) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return readerClosed_ || writerClosed_ || !bytes_.empty(); });
    if (readerClosed_) return 0;
    const std::size_t count = std::min(room, bytes_.size());
    std::copy_n(bytes_.begin(), count, out);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count));
    changed_.notify_all();
    return count;
}

void BytePipe::CloseReader() {
    std::lock_guard lock(mutex_);
    readerClosed_ = true;
    bytes_.clear();
    changed_.notify_all();
}

bool BytePipe::WriterComplete() {
    std::lock_guard lock(mutex_);
    return writerClosed_ && writerComplete_;
}

std::FILE* BytePipe::OpenStream() {
    // No close callback is set: fclose flushes the last buffered bytes into the pipe but does not
    // end it.
    cookie_io_functions_t functions{};
    functions.write = [](void* cookie, const char* bytes, std::size_t count) -> ssize_t {
        if (static_cast<BytePipe*>(cookie)->Write(reinterpret_cast<const std::uint8_t*>(bytes), count)) {
            return static_cast<ssize_t>(count);
        }
        errno = EPIPE;
        return -1;
    };
    return fopencookie(this, "w", functions);
}

}  // namespace tarnwick::escl
