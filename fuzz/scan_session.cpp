/*
 * Takes the driver through a fixed order of calls, with a page whose shape comes from five bytes.
 * ParseSessionParams folds those bytes into small ranges, so any input that is long enough yields
 * a usable page, and EncodeSessionParams reverses it for values in those ranges. RunSession
 * reports no outcome: a refused page or a failed open just shortens the path, and the closing
 * queries still run once the driver has loaded.
 */
#include "scan_session.h"

#include <vector>

#include "entry/driver_module.h"
#include "tarnwick/record.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick::fuzz {

namespace {

constexpr std::uint32_t kAccepted = 1;
constexpr std::uint32_t kAskStandardBuffer = 3;
constexpr std::uint32_t kPixelTypes = 10;
constexpr std::uint32_t kMostLineBytes = 1 << 16;  // larger lines are refused before a buffer is needed

// These flags fill the low six bits of the second parameter byte; the top two hold `which`.
enum Flag : std::uint8_t {
    kReduceDepth = 0x01,
    kMirror = 0x02,
    kStandardBuffer = 0x04,
    kBottomUp = 0x08,
    kInvert = 0x10,
    kOptionArea = 0x20,
};

std::int32_t TARNWICK_CALL AcceptProgress(std::uint32_t) { return 1; }

void FillPage(ScannerRecord& record, const SessionParams& p) {
    record.pixelType = p.pixelType;
    record.reduceDepth = p.reduceDepth;
    record.mirror = p.mirror;
    record.invertBilevel = static_cast<std::uint8_t>(p.invertBilevel);
    record.areaSelect = p.areaSelect;
    record.resolution = 100;
    record.zoomPercent = 100;
    record.imageWidth = p.width;
    record.imageHeight = p.height;
    record.threshold = -1;
    record.gammaX100 = 220;
}

// PMAcquireImage calls until the page is complete, a call fails or the page's worth of calls
// is spent (a scanner that keeps the page going must not hold the fuzzer).
void AcquirePage(const SessionParams& p) {
    AcquireInfo info{};
    PMInitAcquire(p.layout, AcceptProgress, &info);
    // With at most 16 lines a call from ParseSessionParams, this bound keeps the buffer within 1
    // MiB.
    if (info.status != kAccepted || info.bytesPerLine == 0 || info.bytesPerLine > kMostLineBytes) return;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(info.bytesPerLine) * p.linesPerCall);
    // Rounding down costs at most one call, so at least two are spare: 64 lines at 3 a call need
    // 22 calls, and the limit is 21 + 3 = 24.
    const std::uint32_t callLimit = p.height / p.linesPerCall + 3;
    for (std::uint32_t call = 0; call < callLimit; ++call) {
        // The status field carries a request in and the result out. It is set for the first call
        // only; later calls go in with the accepted status the one before left.
        if (call == 0) info.status = p.standardBuffer ? kAskStandardBuffer : 0;
        PMAcquireImage(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &info);
        if (info.status != kAccepted || info.pageComplete == 1) return;
    }
}

}  // namespace

bool ParseSessionParams(const std::uint8_t* data, std::size_t size, SessionParams& p) {
    if (size < kParamBytes) return false;
    // The remainder folds every byte value onto a type: 29 gives 9.
    p.pixelType = data[0] % kPixelTypes;
    const std::uint8_t flags = data[1];
    p.reduceDepth = (flags & kReduceDepth) != 0;
    p.mirror = (flags & kMirror) != 0;
    p.standardBuffer = (flags & kStandardBuffer) != 0;
    p.layout = (flags & kBottomUp) != 0 ? 2 : 1;
    p.invertBilevel = (flags & kInvert) != 0;
    p.areaSelect = (flags & kOptionArea) != 0 ? 1 : 0;
    p.which = flags >> 6;
    // Adding one keeps the sizes from being zero: width is 1 to 256, height 1 to 64 and lines a
    // call 1 to 16, which AcquirePage divides by.
    p.width = 1u + data[2];
    p.height = 1u + data[3] % 64u;
    p.linesPerCall = 1u + data[4] % 16u;
    return true;
}

// Holds only for values ParseSessionParams can produce. Width 256 becomes 255 and comes back as
// 256, but 300 would be cut to 43 and come back as 44.
void EncodeSessionParams(const SessionParams& p, std::uint8_t (&bytes)[kParamBytes]) {
    bytes[0] = static_cast<std::uint8_t>(p.pixelType);
    bytes[1] = static_cast<std::uint8_t>((p.reduceDepth ? kReduceDepth : 0) | (p.mirror ? kMirror : 0) |
                                         (p.standardBuffer ? kStandardBuffer : 0) | (p.layout == 2 ? kBottomUp : 0) |
                                         (p.invertBilevel ? kInvert : 0) | (p.areaSelect != 0 ? kOptionArea : 0) |
                                         (p.which << 6));
    bytes[2] = static_cast<std::uint8_t>(p.width - 1);
    bytes[3] = static_cast<std::uint8_t>(p.height - 1);
    bytes[4] = static_cast<std::uint8_t>(p.linesPerCall - 1);
}

void RunSession(const SessionParams& p) {
    // Attach as the library's load does; a port that is not ready leaves nothing behind.
    if (!LoadDriver()) {
        UnloadDriver();
        return;
    }
    // FillPage changes this record after the open and no later call is handed it, so the page's
    // settings reach the driver through the pointer given to PMOpenScanner.
    ScannerRecord record{};
    if (PMOpenScanner(&record) != 0) {
        FillPage(record, p);
        AcquirePage(p);
        // Runs however AcquirePage ended, after a complete page as well as a refused one.
        PMAbortScan();
    }
    // Also after a failed open: the record is installed and the engine half-identified.
    PMGetOptionStatus(p.which);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PMGetScanPaperSize(p.which, &width, &height);
    PMGetScanError();
    PMCloseScanner(3);
}

}  // namespace tarnwick::fuzz
