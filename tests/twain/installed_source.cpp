/*
 * Puts the data source and its libraries beside a list of scanners in the Windows folder, and
 * reads a page straight from the driver installed there. InstallSource must run first, since its
 * returned folder is where ReferencePage loads the driver from. Both use the profile names of the
 * header, so the two ways of scanning meet the same simulated scanner.
 */
#include "installed_source.h"

#include <windows.h>

#include <fstream>
#include <vector>

#include "driver_library.h"
#include "scanner_session.h"
#include "settings_catalogue.h"

namespace tarnwick::twain::test {

namespace {

// The path of the running program is cut at its last backslash, so the result has no trailing
// separator.
std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\'));
}

// The source's files into `folder` with a list of `profiles`.
bool InstallInto(const std::string& folder, const char* sourceName, const std::vector<const char*>& profiles) {
    // The result is ignored because the folder may be left from an earlier run; the copies below
    // overwrite old files.
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string from = ProgramFolder();
    const bool copied = CopyFileA((from + "\\tarnwick.ds").c_str(), (folder + "\\" + sourceName).c_str(), FALSE) &&
                        CopyFileA((from + "\\tarnwick.dll").c_str(), (folder + "\\tarnwick.dll").c_str(), FALSE) &&
                        CopyFileA((from + "\\tessport.dll").c_str(), (folder + "\\tessport.dll").c_str(), FALSE);
    std::ofstream list(folder + "\\scanners.conf");
    list << "# the tests' scanners\n";
    for (const char* profile : profiles) list << profile << "\n";
    list.close();
    // The stream is tested after closing, since buffered text may fail to reach the disk only
    // then.
    return copied && list;
}

}  // namespace

std::string InstallSource(bool asWineSource) {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string twain = std::string(windows) + "\\twain_32";
    CreateDirectoryA(twain.c_str(), nullptr);
    if (asWineSource) {
        return InstallInto(twain, "sane.ds", {kProfile, kEmptyFeederProfile, kDroppingProfile}) ? twain : "";
    }
    const bool installed = InstallInto(twain + "\\TarnwickTest", "tarnwick.ds", {kProfile}) &&
                           InstallInto(twain + "\\TarnwickTestEmptyFeeder", "tarnwick.ds", {kEmptyFeederProfile}) &&
                           InstallInto(twain + "\\TarnwickTestDropping", "tarnwick.ds", {kDroppingProfile});
    return installed ? twain + "\\TarnwickTest" : "";
}

Page ReferencePage(const std::string& folder, source::ScanSettings settings, std::string& error) {
    std::unique_ptr<source::ScannerStack> stack = source::ScannerStack::Load(
        {source::DeviceAddress::Kind::Simulator, kProfile}, folder + "\\tarnwick.dll", error);
    if (!stack) return {};
    // The session uses the stack's interface. Being declared later, it is destroyed first, while
    // the driver is still loaded.
    source::ScannerSession session(stack->Api());
    if (!session.Open(error) || !session.Prepare(settings, error)) return {};
    source::Failure failure;
    if (settings.source == source::ScanSource::Adf && !session.Feed(failure)) {
        error = failure.message;
        return {};
    }
    source::PageReader reader = session.Reader();
    if (!reader.Begin(nullptr, error)) return {};
    Page page;
    page.width = reader.Format().width;
    page.height = reader.Format().height;
    page.rowBytes = static_cast<std::uint32_t>(source::RowBytes(reader.Format()));
    const std::uint8_t* row = nullptr;
    source::PageReader::Result result;
    while ((result = reader.NextRow(row, error)) == source::PageReader::Result::Row) {
        page.rows.insert(page.rows.end(), row, row + page.rowBytes);
    }
    // The sheet is ejected before the result is judged, so a failed read does not leave it in the
    // feeder.
    if (settings.source == source::ScanSource::Adf) session.Eject();
    if (result != source::PageReader::Result::End) return {};
    return page;
}

}  // namespace tarnwick::twain::test
