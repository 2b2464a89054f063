// An FsEngine over the scripted port, in-process. The record is packed: tests compare copies
// of its fields (+record_.field), never references to them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "channel/port_library.h"
#include "fs/fs_engine.h"
#include "fs_wire.h"

namespace tarnwick::test {

class FsEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptReset();
        port_ = PortLibrary::Load();
        ASSERT_NE(port_, nullptr);
        context_ = DriverContext{port_.get(), &record_};
        engine_ = std::make_unique<FsEngine>(context_);
    }

    void TearDown() override { engine_->Close(); }

    // A new engine: nothing kept from earlier pages.
    void FreshEngine() {
        engine_->Close();
        engine_ = std::make_unique<FsEngine>(context_);
    }

    // Opens a scanner of that identity and status, then forgets the conversation.
    void OpenWith(const IdentityFields& identity, const Bytes& status = StatusBytes(0)) {
        ScriptReset();
        Queue({kAckByte});
        Queue(IdentityBytes(identity));
        Queue(status);
        ASSERT_EQ(engine_->Open(), 1);
        ScriptReset();
    }

    // The record of a plain 8-bit grey page: 100 dpi, so that window positions in hundredths
    // of an inch are pixels.
    void GreyPage(std::uint32_t width, std::uint32_t height) {
        record_.pixelType = TARNWICK_PIXEL_GRAY8;
        record_.resolution = 100;
        record_.zoomPercent = 100;
        record_.imageWidth = width;
        record_.imageHeight = height;
        record_.threshold = -1;
    }

    // InitAcquire, which must accept the page.
    void Prepare(std::uint32_t layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, PMProgressCallback callback = nullptr) {
        engine_->InitAcquire(layout, callback, &info_);
        ASSERT_EQ(info_.status, 1u) << "error " << engine_->GetScanError();
    }

    // Queues the acknowledgements of FS 'W' (preceded by those of n ESC exchanges).
    static void AcceptSettings(int escExchanges = 0) {
        for (int i = 0; i < 2 * escExchanges + 2; ++i) Queue({kAckByte});
    }

    // One AcquireImage call into out (resized to the given number of bytes).
    void Acquire(std::vector<std::uint8_t>& out, std::uint32_t bytes, std::uint32_t firstStatus = 0) {
        out.assign(bytes, 0xEE);
        info_.status = firstStatus;
        engine_->AcquireImage(out.data(), bytes, &info_);
    }

    // The parameter block the engine sent in the conversation so far.
    static Bytes SentParamBlock() {
        const Bytes all = Written();
        const Bytes w = Fs('W');
        for (std::size_t i = 0; i + 66 <= all.size(); ++i) {
            if (all[i] == w[0] && all[i + 1] == w[1]) return Bytes(all.begin() + i + 2, all.begin() + i + 66);
        }
        return {};
    }

    ScannerRecord record_{};
    alignas(4) AcquireInfo info_{};  // every field at a multiple of 4
    std::unique_ptr<PortLibrary> port_;
    DriverContext context_;
    std::unique_ptr<FsEngine> engine_;
};

}  // namespace tarnwick::test
