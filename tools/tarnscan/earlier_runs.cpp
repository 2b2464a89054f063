/*
 * Scans the destination's folder for names that match the temporary files of its pages, and
 * deletes a match only when its process id, process state and owner all point to an ended run of
 * this user. Every other match is only reported.
 */
#include "earlier_runs.h"

#include <filesystem>
#include <system_error>

#include "file_system.h"
#include "temporary_name.h"

namespace tarnscan {

void TidyAfterEarlierRuns(const std::string& path, bool remove, std::FILE* messages) {
    if (path.empty() || path == "-") return;
    const std::string target = os::FollowLinks(path);
    // Devices and FIFOs are written in place, so no temporary file lies beside them. An absent
    // target goes on, since a run can end before its first page gets its final name.
    if (os::KindOf(target) == os::FileKind::Other) return;
    const std::string name = os::FileNameOf(target);
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(os::FolderOf(target), error)) {
        const std::string leftover = entry.path().string();
        const TemporaryNameMatch match =
            MatchTemporaryName(entry.path().filename().string(), name, os::MaxFileNameLength());
        if (!match.matches) continue;
        // The id is tested before it is dereferenced. A live process with that id, even an
        // unrelated one that reused it, leaves the file in place.
        const bool surelyLeftOver =
            match.processId && !os::ProcessAlive(*match.processId) && os::OwnedByThisUser(leftover);
        std::error_code removeError;
        // A failed removal falls through to the note below, which then drops the "a scan removes
        // it" ending.
        if (surelyLeftOver && remove && std::filesystem::remove(entry.path(), removeError)) {
            std::fprintf(messages, "tarnscan: removed %s, the unfinished page of an earlier run that was ended\n",
                         leftover.c_str());
        } else if (surelyLeftOver) {
            std::fprintf(messages, "tarnscan: note: %s is the unfinished page of an earlier run that was ended%s\n",
                         leftover.c_str(), remove ? "" : "; a scan removes it");
        } else {
            std::fprintf(messages,
                         "tarnscan: note: %s may be the unfinished page of an earlier run; remove it if no "
                         "scan is writing it\n",
                         leftover.c_str());
        }
    }
}

}  // namespace tarnscan
