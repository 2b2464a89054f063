// A page started on an opened scanner, for the acquisition tests.
#pragma once

#include "esc_scanner.h"

namespace tarnwick::test {

// Setting commands with parameters that a page sends with the record's defaults.
inline constexpr std::size_t kLevel8Settings = 14;  // N C D B s Z L M K Q g R H A
inline constexpr std::size_t kLevel1Settings = 9;   // C D B Z L M R H A

inline ScannerSetup LevelB3() {
    ScannerSetup s;
    s.digit = '3';
    return s;
}

class PageTest : public EscEngineTest {
protected:
    // Opens the scanner, sets the page, runs InitAcquire and queues the scanner's answers
    // to the settings (and to ESC 'd' in block mode): the first AcquireImage starts the scan.
    AcquireInfo Begin(const ScannerSetup& scannerSetup, std::uint32_t pixelType, std::uint32_t width, std::uint32_t height,
                      std::uint32_t layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                      std::size_t settings = kLevel8Settings) {
        OpenScanner(scannerSetup);
        SetPage(pixelType, width, height);
        AcquireInfo info{};
        engine_->InitAcquire(layout, callback_, &info);
        lineBytes_ = info.bytesPerLine;
        info.status = TARNWICK_ACQUIRE_LARGE_BUFFER;  // the standard transfer buffer, unless a test asks otherwise
        const bool blockMode = scannerSetup.digit >= '4';
        Queue(Concat({StatusHeader(), Acks(2 * settings + (blockMode ? 2 : 0))}));
        return info;
    }

    // One AcquireImage call into a buffer of `lines` lines.
    int Acquire(AcquireInfo& info, Bytes& buffer, std::uint32_t lines) {
        buffer.assign(static_cast<std::size_t>(lines) * lineBytes_, 0xEE);
        return engine_->AcquireImage(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &info);
    }

    // What the engine wrote once the scan was started.
    static Bytes AfterStart() { return After(Written(), Esc('G')); }

    PMProgressCallback callback_ = nullptr;
    std::uint32_t lineBytes_ = 0;  // from InitAcquire (AcquireImage reuses that field)
};

}  // namespace tarnwick::test
