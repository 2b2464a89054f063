/*
 * Makes the directory with mkdtemp and deletes it with everything in it.
 */
#include "temporary_directory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tarnwick::test {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only after success.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // The error_code overload reports failures without throwing, as a destructor needs.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace tarnwick::test
