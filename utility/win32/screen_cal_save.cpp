#include "screen_cal_save.h"

#include <windows.h>

#include "../core/screen_cal_file.h"
#include "../core/stdio_file_writer.h"
#include "../core/windows_paths.h"
#include "../resource_ids.h"
#include "module.h"
#include "windows_directory.h"

namespace ostrel {

namespace {

// The file's readers expect the header text in the Japanese code page, so it is converted to
// that code page on every system, not to the system's own; empty when the conversion fails.
std::string HeaderText() {
    constexpr UINT kJapaneseCodePage = 932;
    const std::wstring text = LoadWideText(IDS_SCREEN_TEXT);
    char converted[kTextFieldSize] = {};
    const int length = WideCharToMultiByte(kJapaneseCodePage, 0, text.c_str(), static_cast<int>(text.size()), converted,
                                           sizeof converted - 1, nullptr, nullptr);
    return length > 0 ? std::string(converted, static_cast<std::size_t>(length)) : std::string();
}

// Absolute paths, so the current directory is neither used nor changed.
void EnsureDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CreateDirectoryA(path.c_str(), nullptr);
    }
}

}  // namespace

int SaveScreenCalFile(double gamma) {
    const std::optional<std::string> windows = WindowsDirectory();
    if (!windows) return kScreenCalNotCreated;
    const std::optional<ScreenCalPaths> paths = ScreenCalPathsFor(*windows);
    if (!paths) return kScreenCalNotCreated;
    EnsureDirectory(paths->twainDirectory);
    EnsureDirectory(paths->calibrationDirectory);
    StdioFileWriter writer(paths->file);
    return WriteScreenCalFile(writer, gamma, HeaderText());
}

}  // namespace ostrel
