/*
 * Plays one page through the driver: the settings go into the record, InitPage starts the page,
 * and AcquireChunk pulls it in pieces that gather in a PageResult. The shared AcquireInfo carries
 * the answers between these steps, so the line size is known only after InitPage has succeeded.
 * Damage to the caller's memory is noted along the way and reported by MemoryIntact.
 */
#include "sim_caller.h"

#include <cstring>

namespace tarnwick::reliability {

namespace {

constexpr std::uint32_t kReservedMarker = 0x5A5A5A5Au;  // AcquireInfo offset 4 is never touched
constexpr std::uint32_t kStatusLinesDelivered = 1;

std::int32_t TARNWICK_CALL AcceptProgress(std::uint32_t) { return 1; }

}  // namespace

// The marker is planted before any driver call, so MemoryIntact can later tell whether it was
// overwritten.
SimCaller::SimCaller() : record_(sizeof(ScannerRecord)), info_(sizeof(AcquireInfo)) {
    Info().reserved4 = kReservedMarker;
}

// Unloads the driver while both blocks still exist; member destruction alone would free them
// before driver_.
SimCaller::~SimCaller() { Detach(); }

void SimCaller::Detach() { driver_.Unload(); }

void SimCaller::SetPage(const PageSetup& pageSetup) {
    ScannerRecord& r = Record();
    r.pixelType = pageSetup.pixelType;
    r.reduceDepth = pageSetup.reduceDepth;
    r.resolution = kPageDpi;
    r.zoomPercent = 100;
    r.areaSelect = 0;
    r.areaLeft = 0;
    r.areaTop = 0;
    r.imageLeft = 0;
    r.imageTop = 0;
    r.imageWidth = pageSetup.width;
    r.imageHeight = pageSetup.height;
    r.threshold = -1;
    r.gammaX100 = 220;
    r.halftoneIndex = 0;
    r.mirror = 0;
    r.downloadTone = 0;
    r.downloadMatrix = 0;
    r.dropoutMode = 0;
}

bool SimCaller::InitPage(const PageSetup& pageSetup) {
    driver_.InitAcquire(pageSetup.layout, AcceptProgress, info_.Data());
    return Info().status == kStatusLinesDelivered;
}

bool SimCaller::AcquireChunk(std::uint32_t lineBytes, std::uint32_t lines, bool firstOfPage, PageResult& result) {
    AcquireInfo& info = Info();
    // Not 3: the block buffer is sized from this buffer, so a page takes several blocks.
    if (firstOfPage) info.status = 0;
    const std::uint32_t bytes = lineBytes * lines;
    GuardedBlock buffer(bytes, 0xEE);
    driver_.AcquireImage(buffer.Data(), bytes, info_.Data());
    // The buffer dies with this call, so its guards are checked now, ahead of the early returns.
    // One damaged buffer keeps the flag false for good.
    buffersIntact_ = buffersIntact_ && buffer.GuardsIntact();
    if (info.status != kStatusLinesDelivered) return false;
    // Multiplied in 64 bits: at 64 bytes a line, a reported 0x04000001 lines would wrap to 64
    // bytes in 32 bits and slip past the check below.
    const std::uint64_t delivered = std::uint64_t{info.linesDelivered} * lineBytes;
    if (delivered > bytes) return false;  // more lines than the buffer holds: nothing sensible to keep
    result.lines.insert(result.lines.end(), buffer.Data(), buffer.Data() + delivered);
    result.linesPerCall.push_back(info.linesDelivered);
    return true;
}

PageResult SimCaller::ScanPage(const PageSetup& pageSetup) {
    SetPage(pageSetup);
    return ScanPreparedPage(pageSetup);
}

PageResult SimCaller::ScanPreparedPage(const PageSetup& pageSetup) {
    PageResult result;
    // A refused page returns with no lines and a line size of 0.
    if (!InitPage(pageSetup)) return result;
    const std::uint32_t lineBytes = Info().bytesPerLine;
    result.lineBytes = lineBytes;
    // A driver that never reports the page complete must not hold the test forever.
    const std::uint32_t callLimit = pageSetup.height / kChunkLines + 3;
    // The default 40 lines need 4 calls and get up to 7; 1169 lines need 117 and get up to 119, as
    // the margin also covers the division's rounding down.
    for (std::uint32_t call = 0; call < callLimit; ++call) {
        if (!AcquireChunk(lineBytes, kChunkLines, call == 0, result)) return result;
        // Checked after the chunk was appended, so the final lines are in the result.
        if (Info().pageComplete == 1) {
            result.complete = true;
            return result;
        }
    }
    return result;
}

bool SimCaller::MemoryIntact() const {
    const auto& info = *reinterpret_cast<const AcquireInfo*>(info_.Data());
    return buffersIntact_ && record_.GuardsIntact() && info_.GuardsIntact() && info.reserved4 == kReservedMarker;
}

}  // namespace tarnwick::reliability
