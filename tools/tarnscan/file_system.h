// Files as the output needs them: where a path finally leads, what kind of file is there, whether
// this user may replace it, and a new file beside it that can replace it in one step. One
// implementation per OS (file_system_posix.cpp, file_system_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace tarnscan::os {

// The file `path` leads to, symbolic links followed (`path` itself when it is none).
std::string FollowLinks(const std::string& path);

enum class FileKind { Absent, Regular, Other };
FileKind KindOf(const std::string& path);

// The folder part of `path` ("." when it has none) and its file name.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

// The longest file name (without folder) a folder takes, in bytes.
std::size_t MaxFileNameLength();

// Whether this user may put a new file in the place of `target`. False, with the reason in
// `error`, where an existing `target` is not writable for this user (so writing it in place
// would be refused too), or belongs to another user in a folder where only a file's owner may
// replace it (the sticky bit).
bool MayReplace(const std::string& target, std::string& error);

// Creates a new, empty file in the folder of `target` for writing, named from `namePrefix` and a
// unique suffix of kTemporarySuffixLength letters, with the permissions, and where this user may
// give them the owner and group, that `target` has (or the permissions a new file would get).
// `temporaryPath` receives its path.
std::FILE* CreateFileBeside(const std::string& target, const std::string& namePrefix, std::string& temporaryPath,
                            std::string& error);

// Opens a device or a FIFO for writing where it is. Where a FIFO has no reader yet,
// `beforeWaiting` is asked first, and the open waits for one only when it says yes.
std::FILE* OpenInPlace(const std::string& path, const std::function<bool()>& beforeWaiting, std::string& error);

// Whether the stream can move its position (a pipe cannot).
bool IsSeekable(std::FILE* stream);

// Whether the stream writes into a pipe or FIFO whose reader has closed it.
bool ReaderGone(std::FILE* stream);

// Cuts the file behind `stream` back to its first `size` bytes and moves the stream's position
// there. False for a stream that cannot move its position (a pipe).
bool CutBack(std::FILE* stream, std::uint64_t size);

// Writes the stream's data through to the disk, so that a rename cannot outrun it.
bool FlushToDisk(std::FILE* stream);

// Puts `from` in the place of `to` in one step.
bool RenameOver(const std::string& from, const std::string& to, std::string& error);

unsigned long CurrentProcessId();
bool ProcessAlive(unsigned long processId);

// Whether `path` belongs to the user running the program.
bool OwnedByThisUser(const std::string& path);

}  // namespace tarnscan::os
