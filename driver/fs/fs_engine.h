// The engine for scanners that accept the extended FS command set: one 64-byte parameter
// block per page, image data in blocks announced by a 14-byte start reply.
#pragma once

#include <array>
#include <cstdint>

#include "engine/page.h"
#include "engine/scan_engine.h"
#include "lines/line_routines.h"

namespace tarnwick {

class FsEngine final : public ScanEngine {
public:
    explicit FsEngine(DriverContext& context);
    ~FsEngine() override;

    int EnableOption(std::uint32_t value) override;
    void Close() override;
    int Open() override;
    int GetScanError() override;
    int AbortScan() override;
    int InitAcquire(std::uint32_t layout, PMProgressCallback callback, AcquireInfo* info) override;
    int AcquireImage(void* buffer, std::uint32_t length, AcquireInfo* info) override;
    int GetOptionStatus(std::uint8_t* statusByte, std::uint32_t which) override;
    int SetFocus(std::uint32_t mode, std::int32_t position) override;
    int GetScanPaperSize(std::uint32_t which, std::uint32_t* width, std::uint32_t* height) override;

    static constexpr std::uint32_t kIdentitySize = 80;
    static constexpr std::uint32_t kStatusSize = 16;
    static constexpr std::uint32_t kParamBlockSize = 64;
    static constexpr std::uint32_t kStartReplySize = 14;

private:
    // Pixels at the scanner's basic resolution.
    struct Area {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    // fs_engine.cpp: opening and identification.
    int Identify();
    void TakeAreas(std::uint32_t optionKind);
    int CheckModel(char* target);
    int RequestStatus(std::uint8_t* buffer);
    std::uint32_t BasicResolution() const;

    // settings.cpp: the data format and the parameter block.
    bool SetupFormat();
    bool HasFormat() const { return page_.bytesPerPixel != 0; }
    int SendScanSettings();
    int SendToneAndColour();
    bool SetWindow();
    std::uint32_t DepthSent() const;
    std::uint32_t RawBytesFor(std::uint32_t pixels) const;
    std::uint32_t BlockUnitBytes(std::uint32_t pixels) const;

    // acquire.cpp: the block transfer.
    bool PrepareBlockBuffer(std::uint32_t length, bool standardSize);
    void ReleaseBlockBuffer();
    int StartScan();
    int NextRawLine();
    int ReadBlock();
    int DrainTransfer();
    bool TransferHoldsMoreLines() const;
    void ConvertLine(std::uint8_t* destination) const;

    // focus.cpp
    std::uint8_t Focus(bool automatic, std::uint8_t value);
    std::uint8_t MeasureFocus();

    // The block transfer of the page: not started (no FS 'G' yet), receiving blocks, or ended
    // (the last block read, or the transfer cancelled).
    enum class Transfer { NotStarted, Receiving, Ended };

    bool opened_ = false;
    bool abortRequested_ = false;  // blocks are answered with CAN
    Transfer transfer_ = Transfer::NotStarted;
    std::uint8_t* blockBuffer_ = nullptr;   // blockBufferSize_ + 16 bytes from the process heap
    std::uint32_t blockBufferSize_ = 0;
    std::array<std::uint8_t, kIdentitySize> identity_{};
    std::array<std::uint8_t, kStatusSize> status_{};
    std::array<std::uint8_t, kParamBlockSize> params_{};  // kept between pages
    std::array<std::uint8_t, kStartReplySize> startReply_{};
    std::uint32_t acquireMode_ = 0;
    bool swapOrder_ = false;
    RawLine rawLine_{};
    // The page; its raw line bytes follow from the window and rawBitsPerPixel_.
    Page page_;
    std::uint32_t rawBitsPerPixel_ = 0;  // what the scanner sends per pixel at the depth asked
    std::uint32_t blocksRead_ = 0;
    std::uint32_t blockLines_ = 0;  // whole lines in the block last read
    std::uint32_t blockLine_ = 0;   // the next of them to hand out
    PMProgressCallback progressCallback_ = nullptr;
    std::array<Area, 3> areas_{};  // main area, then the option unit's twice
    int lastError_ = 0;
    bool pageReady_ = false;  // an accepted InitAcquire whose geometry nothing has replaced since
};

}  // namespace tarnwick
