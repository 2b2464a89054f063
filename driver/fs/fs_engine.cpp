#include "fs_engine.h"

namespace tarnwick {

// Not yet able to scan: every operation reports failure.
int FsEngine::EnableOption(std::uint32_t) { return 0; }
void FsEngine::Close() {}
int FsEngine::Open() { return 0; }
int FsEngine::GetScanError() { return 0; }
int FsEngine::AbortScan() { return 0; }
int FsEngine::InitAcquire(std::uint32_t, PMProgressCallback, AcquireInfo*) { return 0; }
int FsEngine::AcquireImage(void*, std::uint32_t, AcquireInfo*) { return 0; }
int FsEngine::GetOptionStatus(std::uint8_t*, std::uint32_t) { return 7; }
int FsEngine::SetFocus(std::uint32_t, std::int32_t) { return -100; }
int FsEngine::GetScanPaperSize(std::uint32_t, std::uint32_t*, std::uint32_t*) { return 7; }

}  // namespace tarnwick
