#include "esc_engine.h"

namespace tarnwick {

// Not yet able to scan: every operation reports failure.
int EscEngine::EnableOption(std::uint32_t) { return 0; }
void EscEngine::Close() {}
int EscEngine::Open() { return 0; }
int EscEngine::GetScanError() { return 0; }
int EscEngine::AbortScan() { return 0; }
int EscEngine::InitAcquire(std::uint32_t, PMProgressCallback, AcquireInfo*) { return 0; }
int EscEngine::AcquireImage(void*, std::uint32_t, AcquireInfo*) { return 0; }
int EscEngine::GetOptionStatus(std::uint8_t*, std::uint32_t) { return 7; }
int EscEngine::SetFocus(std::uint32_t, std::int32_t) { return -100; }
int EscEngine::GetScanPaperSize(std::uint32_t, std::uint32_t*, std::uint32_t*) { return 7; }

}  // namespace tarnwick
