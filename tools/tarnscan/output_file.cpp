/*
 * Opens the destination of a page, hands out a stream for it, and then either commits or discards
 * what was written. Open chooses between standard output, writing in place and a new file beside
 * the target; an empty temporary_ marks the first two from then on. After writing, the caller uses
 * Keep to flush, close and rename. Without Keep, the destructor closes the stream and removes the
 * temporary file. Close sets stream_ to null, which tells the destructor that Keep has already
 * cleaned up.
 */
#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "file_system.h"
#include "interrupt.h"
#include "temporary_name.h"
#include "terminal.h"

namespace tarnscan {

OutputFile::OutputFile(std::FILE* stream, std::string name, std::string target, std::string temporary)
    : stream_(stream), name_(std::move(name)), target_(std::move(target)), temporary_(std::move(temporary)) {
    if (!temporary_.empty()) RemoveOnAbruptEnd(temporary_);
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, std::FILE* messages, std::string& error) {
    if (path.empty() || path == "-") {
        os::UseBinaryStandardOutput();
        return std::unique_ptr<OutputFile>(new OutputFile(stdout, "standard output", "", ""));
    }
    // Resolved first, because a rename over a symbolic link would replace the link and leave the
    // file it leads to unchanged.
    const std::string target = os::FollowLinks(path);
    if (os::KindOf(target) == os::FileKind::Other) {
        // A device or a FIFO: written where it is. Nothing is written while a FIFO waits for its
        // reader, so an interrupt may end the program there.
        std::FILE* stream = os::OpenInPlace(
            target,
            [&] {
                std::fprintf(messages, "tarnscan: waiting for a program to read %s\n", path.c_str());
                EndAtOnceOnInterrupt(true);
                return !InterruptRequested();
            },
            error);
        EndAtOnceOnInterrupt(false);
        if (stream == nullptr) return nullptr;
        return std::unique_ptr<OutputFile>(new OutputFile(stream, path, target, ""));
    }
    std::string reason;
    if (!os::MayReplace(target, reason)) {
        error = "cannot write " + path + ": " + reason + "; it is left as it was";
        return nullptr;
    }
    const std::string prefix =
        TemporaryNamePrefix(os::FileNameOf(target), os::CurrentProcessId(), os::MaxFileNameLength());
    std::string temporary;
    // Being in the target's directory keeps the later rename within one file system.
    std::FILE* stream = os::CreateFileBeside(target, prefix, temporary, error);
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

void OutputFile::ExplainWriteFailure(std::string& error) const {
    if (stream_ != nullptr && temporary_.empty() && os::ReaderGone(stream_)) {
        error = "the reader of " + name_ + " went away";
    }
}

bool OutputFile::Close(std::string& error) {
    std::FILE* stream = stream_;
    bool ok = std::fflush(stream) == 0;
    if (!ok) {
        error = "writing " + name_ + " failed: " + std::strerror(errno);
        // Must run while stream_ is still set: the explanation queries the stream and does nothing
        // once it is null.
        ExplainWriteFailure(error);
    }
    stream_ = nullptr;
    // Standard output is flushed but left open. Other streams are closed even after a failed
    // flush, and the trailing test of ok keeps that first error from being overwritten.
    if (stream != stdout && std::fclose(stream) != 0 && ok) {
        error = "writing " + name_ + " failed: " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

bool OutputFile::Keep(std::string& error) {
    // The new file's data must be on the disk before it takes the old file's place.
    bool ok = temporary_.empty() || os::FlushToDisk(stream_);
    // Saved at once, since the calls inside Close can change errno.
    const int flushError = errno;
    // Close stands first so that it runs even when the flush to disk failed.
    ok = Close(error) && ok;
    if (!ok && error.empty()) error = "writing " + name_ + " failed: " + std::strerror(flushError);
    if (ok && !temporary_.empty()) {
        // The destination may have changed while the page was scanned.
        std::string reason;
        ok = os::MayReplace(target_, reason);
        if (!ok) error = "cannot replace " + name_ + ": " + reason + "; it is left as it was";
    }
    if (ok && !temporary_.empty()) ok = os::RenameOver(temporary_, target_, error);
    if (!temporary_.empty()) {
        // After a successful rename the temporary name is gone, so only a failure leaves something
        // to delete.
        if (!ok) std::remove(temporary_.c_str());
        RemoveOnAbruptEnd("");
    }
    return ok;
}

}  // namespace tarnscan
