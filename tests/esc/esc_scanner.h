// An EscEngine run in-process over the scripted port, and what tests may see of its state.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "channel/port_library.h"
#include "esc/esc_engine.h"
#include "esc_wire.h"

namespace tarnwick {

// Reads what tests need to see of the engine's private state.
struct EscEngineInspector {
    // Whether the stream settings were taken, and the window's error code.
    static std::pair<int, std::uint32_t> SendSettings(EscEngine& e) {
        const auto result = e.SendSettings();
        return {result.streamTaken, result.windowError};
    }
    static std::uint16_t PadPixels(const EscEngine& e) { return e.page_.padPixels; }
    static std::uint32_t TransferBufferSize(const EscEngine& e) { return e.transferBufferSize_; }
    static std::vector<std::uint16_t> Resolutions(const EscEngine& e) {
        return std::vector<std::uint16_t>(e.resolutionTable_, e.resolutionTable_ + e.resolutionCount_);
    }
    static std::pair<std::uint32_t, std::uint32_t> Area(const EscEngine& e, int i) {
        return {e.areaTable_[i].width, e.areaTable_[i].height};
    }
};

namespace test {

class EscEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptReset();
        port_ = PortLibrary::Load();
        ASSERT_NE(port_, nullptr);
        context_ = DriverContext{port_.get(), &record_};
        engine_ = std::make_unique<EscEngine>(context_);
        record_.threshold = -1;
    }

    // Opens the scanner and forgets the conversation, so that a test sees only its own.
    void OpenScanner(const ScannerSetup& scannerSetup = {}) {
        Queue(OpenReplies(scannerSetup));
        ASSERT_EQ(engine_->Open(), 1);
        ASSERT_EQ(ScriptPendingReply(), 0u);
        ScriptReset();
    }

    // Page geometry and format in the record.
    void SetPage(std::uint32_t pixelType, std::uint32_t width, std::uint32_t height, std::uint16_t resolution = 300) {
        record_.pixelType = pixelType;
        record_.imageWidth = width;
        record_.imageHeight = height;
        record_.resolution = resolution;
        record_.zoomPercent = 100;
    }

    int Error() { return engine_->GetScanError(); }

    ScannerRecord record_{};
    std::unique_ptr<PortLibrary> port_;
    DriverContext context_;
    std::unique_ptr<EscEngine> engine_;
};

}  // namespace test
}  // namespace tarnwick
