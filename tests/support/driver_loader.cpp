/*
 * Opens the driver library and resolves its exports into typed function pointers, with the
 * platform work left to the dynamic_library functions. A load counts only when all the names
 * resolve; otherwise the library is closed again and LoadError() tells why.
 */
#include "driver_loader.h"

#include "dynamic_library.h"

namespace tarnwick::test {

namespace {

template <typename F>
bool Bind(void* module, const char* name, F& target) {
    // The cast takes its type from the target member, so each name must be paired with the pointer
    // declared for that same export.
    target = reinterpret_cast<F>(LibrarySymbol(module, name));
    return target != nullptr;
}

}  // namespace

bool LoadedDriver::Load() {
    // Closes the module of an earlier Load, whose handle would otherwise be overwritten and lost.
    Unload();
    error_.clear();
    module_ = OpenDriverLibrary(error_);
    if (module_ == nullptr) return false;
    const bool bound = Bind(module_, "PMOpenScanner", OpenScanner) && Bind(module_, "PMCloseScanner", CloseScanner) &&
                       Bind(module_, "PMGetScanError", GetScanError) && Bind(module_, "PMInitAcquire", InitAcquire) &&
                       Bind(module_, "PMAcquireImage", AcquireImage) && Bind(module_, "PMAbortScan", AbortScan) &&
                       Bind(module_, "PMGetOptionStatus", GetOptionStatus) &&
                       Bind(module_, "PMEnableOption", EnableOption) && Bind(module_, "PMSetFocus", SetFocus) &&
                       Bind(module_, "PMGetScanPaperSize", GetScanPaperSize) && Bind(module_, "PMFeed", Feed) &&
                       Bind(module_, "PMEject", Eject) && Bind(module_, "PMReset", Reset);
    if (!bound) {
        error_ = "an export is missing";
        // Also clears module_, so IsLoaded() is false after a partial bind. Pointers bound before
        // the missing name keep their values and must not be called.
        Unload();
        return false;
    }
    return true;
}

void LoadedDriver::Unload() {
    if (module_ == nullptr) return;
    CloseLibrary(module_);
    module_ = nullptr;
}

}  // namespace tarnwick::test
