// Where a page goes. Nothing the program did not create is ever removed or cut short, nor
// replaced when this user could not have written it: a regular file (or a new one) is written to
// a new file beside it, which replaces it only when the page is complete; a symbolic link is
// followed and its target replaced the same way; anything else (a device, a FIFO, standard
// output) is written in place and left there.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tarnscan {

class OutputFile {
public:
    // `path` empty or "-": standard output. Waiting for a FIFO's reader is told on `messages`;
    // an interrupt during the wait ends the program.
    static std::unique_ptr<OutputFile> Open(const std::string& path, std::FILE* messages, std::string& error);
    // A page that was not kept leaves no file of its own behind.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* Stream() const { return stream_; }
    const std::string& Name() const { return name_; }
    // Written where it is (a device, a FIFO, standard output): what was written has reached it.
    bool InPlace() const { return temporary_.empty(); }
    // Writes the data out and puts the page in its place; false when that failed.
    bool Keep(std::string& error);
    // After a failed write: replaces `error` with the plain cause where it is known (the reader
    // of a pipe went away).
    void ExplainWriteFailure(std::string& error) const;

private:
    OutputFile(std::FILE* stream, std::string name, std::string target, std::string temporary);
    bool Close(std::string& error);

    std::FILE* stream_;
    std::string name_;       // as the user gave it
    std::string target_;     // the file it leads to
    std::string temporary_;  // empty when written in place
};

}  // namespace tarnscan
