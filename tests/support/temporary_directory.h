// A fresh directory for a test's files under the system's temporary folder, removed with the
// object (POSIX).
#pragma once

#include <string>

namespace tarnwick::test {

class TemporaryDirectory {
public:
    // The directory's name starts with the prefix; Path() is empty when it could not be made.
    explicit TemporaryDirectory(const std::string& prefix = "tarnwick-test-");
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace tarnwick::test
