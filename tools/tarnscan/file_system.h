// Files as the output needs them: where a path finally leads, what kind of file is there, and a
// new file beside it that can replace it in one step. One implementation per OS
// (file_system_posix.cpp, file_system_win32.cpp).
#pragma once

#include <cstdio>
#include <string>

namespace tarnscan::os {

// The file `path` leads to, symbolic links followed (`path` itself when it is none).
std::string FollowLinks(const std::string& path);

enum class FileKind { Absent, Regular, Other };
FileKind KindOf(const std::string& path);

// Creates a new, empty file in the folder of `target` for writing, with the permissions `target`
// has (or a new file would get). `temporaryPath` receives its name.
std::FILE* CreateFileBeside(const std::string& target, std::string& temporaryPath, std::string& error);

// Whether the stream can move its position (a pipe cannot).
bool IsSeekable(std::FILE* stream);

// Writes the stream's data through to the disk, so that a rename cannot outrun it.
bool FlushToDisk(std::FILE* stream);

// Puts `from` in the place of `to` in one step.
bool RenameOver(const std::string& from, const std::string& to, std::string& error);

}  // namespace tarnscan::os
