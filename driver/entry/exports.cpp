// The thirteen exports. Each forwards to the engine; without an engine, or (for the
// operations that read it) without a caller record, each returns its failure value and
// touches nothing.
#include "tarnwick/tarnwick.h"

#include "driver_module.h"

namespace {

using tarnwick::Module;
using tarnwick::ScanEngine;

// Looked up afresh on each call, because UnloadDriver deletes the engine and clears the pointer.
// It is null after a failed load, when memory for the engine ran out, and after PMCloseScanner(3).
ScanEngine* Engine() { return Module().engine; }

// The engine, when a record is installed for it to read.
ScanEngine* EngineWithRecord() {
    ScanEngine* engine = Engine();
    return engine != nullptr && Module().context.record != nullptr ? engine : nullptr;
}

}  // namespace

extern "C" {

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMOpenScanner(void* record) {
    ScanEngine* engine = Engine();
    if (engine == nullptr || record == nullptr) return 0;
    // The pointer is stored without a copy, so the caller's record must stay valid for as long as
    // later exports may use it. It stays installed even when Open then fails, so EngineWithRecord
    // tells that a record was given, not that the scanner is open.
    Module().context.record = static_cast<ScannerRecord*>(record);
    return engine->Open();
}

TARNWICK_EXPORT void TARNWICK_CALL PMCloseScanner(std::uint32_t mode) {
    if (ScanEngine* engine = Engine()) engine->Close();
    // Only the low byte counts, so 0x103 unloads just as 3 does. Unloading also clears the record
    // and frees the port library, and PMOpenScanner then returns 0 because it does not load the
    // driver again. Any other mode keeps engine and record, so the scanner can be reopened.
    if ((mode & 0xFF) == 3) tarnwick::UnloadDriver();
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMGetScanError(void) {
    ScanEngine* engine = Engine();
    return engine != nullptr ? engine->GetScanError() : 0;
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMInitAcquire(std::uint32_t layout, PMProgressCallback callback,
                                                         void* info) {
    ScanEngine* engine = EngineWithRecord();
    if (engine == nullptr || info == nullptr) return 0;
    return engine->InitAcquire(layout, callback, static_cast<AcquireInfo*>(info));
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMAcquireImage(void* buffer, std::uint32_t length, void* info) {
    ScanEngine* engine = EngineWithRecord();
    if (engine == nullptr || info == nullptr) return 0;
    // No buffer is a buffer too short for a line.
    return engine->AcquireImage(buffer, buffer != nullptr ? length : 0, static_cast<AcquireInfo*>(info));
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMAbortScan(void) {
    ScanEngine* engine = EngineWithRecord();
    return engine != nullptr ? engine->AbortScan() : 0;
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMGetOptionStatus(std::uint32_t which) {
    ScanEngine* engine = EngineWithRecord();
    return engine != nullptr ? engine->GetOptionStatus(nullptr, which) : TARNWICK_ERROR_STATUS_REQUEST;
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMEnableOption(std::uint32_t value) {
    ScanEngine* engine = EngineWithRecord();
    return engine != nullptr ? engine->EnableOption(value) : 0;
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMSetFocus(std::uint32_t mode, std::int32_t position) {
    ScanEngine* engine = EngineWithRecord();
    return engine != nullptr ? engine->SetFocus(mode, position) : TARNWICK_FOCUS_FAILED;
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMGetScanPaperSize(std::uint32_t which, std::uint32_t* width,
                                                              std::uint32_t* height) {
    ScanEngine* engine = EngineWithRecord();
    if (engine == nullptr) return TARNWICK_ERROR_STATUS_REQUEST;
    std::uint32_t ignoredWidth = 0;
    std::uint32_t ignoredHeight = 0;
    return engine->GetScanPaperSize(which, width != nullptr ? width : &ignoredWidth,
                                    height != nullptr ? height : &ignoredHeight);
}

// The argument is ignored, and no record is required here, nor in PMEject and PMReset.
TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMFeed(std::uint32_t) {
    ScanEngine* engine = Engine();
    return engine != nullptr ? engine->FeedPaper() : 0;
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMEject(std::uint32_t) {
    ScanEngine* engine = Engine();
    return engine != nullptr ? engine->EjectPaper() : 0;
}

TARNWICK_EXPORT std::int32_t TARNWICK_CALL PMReset(void) {
    ScanEngine* engine = Engine();
    return engine != nullptr ? engine->ResetScanner() : 0;
}

}  // extern "C"
