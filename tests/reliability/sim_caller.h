// The data source's side of the driver over the simulated scanner: the ScannerRecord,
// AcquireInfo and image buffers it owns, each fenced by guard bytes, and the calls it makes
// for a page. Attach needs the simulator's libtessport.so linked into the test executable (the
// driver then finds it already loaded); a test over another port library loads Driver() itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver_loader.h"
#include "guarded_block.h"

namespace tarnwick::reliability {

// A small page keeps thousands of runs fast.
inline constexpr std::uint32_t kPageWidth = 64;
inline constexpr std::uint32_t kPageHeight = 40;
inline constexpr std::uint32_t kPageDpi = 100;
inline constexpr std::uint32_t kChunkLines = 10;  // lines per PMAcquireImage; also sizes the block buffer

struct PageSetup {
    std::uint32_t pixelType = TARNWICK_PIXEL_GRAY8;
    std::uint32_t reduceDepth = 0;
    std::uint32_t width = kPageWidth;
    std::uint32_t height = kPageHeight;
    std::uint32_t layout = TARNWICK_LAYOUT_TOP_DOWN_RGB;
};

struct PageResult {
    bool complete = false;  // every call accepted and the last one reported the page complete
    std::uint32_t lineBytes = 0;  // as PMInitAcquire gave it
    std::vector<std::uint8_t> lines;  // the delivered lines, as the calls delivered them
    std::vector<std::uint32_t> linesPerCall;  // how many of them each call delivered
};

class SimCaller {
public:
    SimCaller();
    ~SimCaller();
    SimCaller(const SimCaller&) = delete;
    SimCaller& operator=(const SimCaller&) = delete;

    // Loads the driver over a freshly switched-on simulated scanner of this profile.
    bool Attach(const std::string& profile);
    void Detach();
    test::LoadedDriver& Driver() { return driver_; }

    ScannerRecord& Record() { return *reinterpret_cast<ScannerRecord*>(record_.Data()); }
    AcquireInfo& Info() { return *reinterpret_cast<AcquireInfo*>(info_.Data()); }

    std::int32_t Open() { return driver_.OpenScanner(record_.Data()); }
    // The page's settings in the record: a window at the top left, no tone or colour options.
    void SetPage(const PageSetup& pageSetup);
    // PMInitAcquire; true when the page was accepted.
    bool InitPage(const PageSetup& pageSetup);
    // One PMAcquireImage into a buffer of `lines` lines of `lineBytes`, the delivered lines
    // appended to the result. True when the call delivered lines.
    bool AcquireChunk(std::uint32_t lineBytes, std::uint32_t lines, bool firstOfPage, PageResult& result);
    // SetPage, InitPage and PMAcquireImage calls of kChunkLines lines until the page is complete
    // or a call fails.
    PageResult ScanPage(const PageSetup& pageSetup);
    // The same for a record the test has set up itself (SetPage and its own changes).
    PageResult ScanPreparedPage(const PageSetup& pageSetup);

    // False once the driver wrote outside one of the caller's blocks or touched AcquireInfo's
    // reserved field.
    bool MemoryIntact() const;

private:
    test::LoadedDriver driver_;
    GuardedBlock record_;
    GuardedBlock info_;
    bool buffersIntact_ = true;
};

}  // namespace tarnwick::reliability
