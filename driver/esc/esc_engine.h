// The engine for scanners that speak only ESC commands: one setting command per parameter,
// data blocks with their own headers.
#pragma once

#include <cstdint>

#include "engine/page.h"
#include "engine/scan_engine.h"
#include "lines/line_routines.h"

namespace tarnwick {

class EscEngine final : public ScanEngine {
public:
    explicit EscEngine(DriverContext& context) : ScanEngine(context) {}
    ~EscEngine() override;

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

private:
    friend struct EscEngineInspector;  // tests look at the window and transfer state

    // Blocks are read this far into the transfer buffer. The allocation is kTransferSlack
    // bytes larger than transferBufferSize_, so a block of transferBufferSize_ bytes fits.
    static constexpr std::uint32_t kLineDataOffset = 10;
    static constexpr std::uint32_t kTransferSlack = 16;

    struct Area {
        std::uint32_t width;
        std::uint32_t height;
    };

    // identify.cpp
    enum class Identification { kFailed, kIdentified, kModelReplyWithoutStx };
    Identification Identify();
    // Whether the model is one whose listed resolutions stop at half of what it scans (its
    // code name is then written to codeName), another one, or the reply lacked STX.
    enum class ModelQuery { kDoubled, kOther, kWithoutStx };
    ModelQuery QueryModel(char* codeName);
    // Header in buffer[0..3], ExtStatusReply from buffer[4]; a reply that does not fit
    // capacity fails without being read.
    int RequestExtStatus(std::uint8_t* buffer, std::uint32_t capacity);
    void ReadOptionUnit();
    void WriteAreasToRecord();
    std::uint16_t TopResolution() const;

    // settings.cpp
    // The window and the pixel format of the record; a pixel type without a format keeps
    // the previous format.
    void TakePageFromRecord();
    struct SettingsResult {
        // The status request and every setting that shapes the data stream or picks its
        // source were acknowledged.
        int streamTaken;
        // 16 when the window had to be cut, 34 or 35 when it could not be sent; else 0.
        std::uint32_t windowError;
    };
    SettingsResult SendSettings();
    int RequestStatus();
    void SendHalftone();
    void SendTone();
    void SendColourCorrection();
    SettingsResult SendWindow();
    const Area& SelectedArea() const;
    int SendEscWords(std::uint8_t letter, const std::uint16_t* words, std::uint32_t count);

    // acquire.cpp
    int StartScan();
    bool OptionUnitReady();
    int SendLinesPerBlock();
    int PrepareTransferBuffer(std::uint32_t length, const AcquireInfo& info);
    int AllocateTransferBuffer();
    int AllocatePlaneBuffer();
    void ReleaseBuffers();
    std::uint64_t AlignedLineBytes() const;
    std::uint32_t ScanBytesPerPixel() const;

    // Where the scanner's stream of data blocks stands.
    enum class BlockStream {
        Flowing,        // more blocks come; the last one read, if any, was answered with ACK
        CancelUnsent,   // more blocks may come: the CAN for the last one was not confirmed
        Ended,          // no more blocks: the final one arrived, or the stream failed after an ACK
        Cancelled,      // no more blocks after a CAN, or no page was started
    };
    bool BlocksToCome() const { return blockStream_ == BlockStream::Flowing || blockStream_ == BlockStream::CancelUnsent; }
    bool LastBlockAcked() const { return blockStream_ == BlockStream::Flowing || blockStream_ == BlockStream::Ended; }
    // No block will come any more; whether the last was answered with ACK stays.
    void StopBlocks();

    // block_reader.cpp. The reader decides no error code itself: it returns what it found
    // (TARNWICK_ERROR_* codes, TARNWICK_ERROR_NONE = none) and the operation that called it reports it.
    struct LineFetch {
        std::uint8_t* data;  // a raw line in the transfer buffer, or null
        std::uint32_t error;  // why there is no line
    };
    LineFetch NextLine();
    std::uint32_t ReadBlock();
    std::uint32_t EmptyBlockError();
    std::uint32_t DiscardBlock(std::uint32_t bytes, bool finalBlock);
    int AnswerBlock();
    int FetchLine(RawLine& line);
    int GatherPlanes(RawLine& line);
    std::uint8_t* TransferBufferEnd() const;

    // line_output.cpp
    int ConvertLine(RawLine& line, std::uint8_t* destination);
    std::uint64_t RawBytesRead(const RawLine& line) const;
    std::uint64_t OutputBytesWritten(const RawLine& line, std::int16_t shift) const;
    int SkipFlag() const;

    // options.cpp
    std::uint8_t FocusStep(std::uint32_t mode, std::uint8_t value);
    std::uint8_t RunAutomaticFocus();

    // Object and identification.
    bool isOpen_ = false;
    std::int32_t commandLevel_ = 0;
    std::uint16_t* resolutionTable_ = nullptr;  // owned; resolutionCount_ entries plus one spare
    std::int16_t resolutionCount_ = 0;
    Area areaTable_[3] = {};  // main area, option unit, the ADF once more
    std::int32_t optionKind_ = TARNWICK_OPTION_NONE;
    bool optionPresent_ = false;
    // A model whose listed resolutions stop at half of what it scans: its top resolution and
    // its areas count double.
    bool doubledResolution_ = false;
    std::uint32_t lastError_ = 0;
    std::uint8_t* transferBuffer_ = nullptr;  // process heap, transferBufferSize_ + kTransferSlack bytes
    std::uint32_t transferBufferSize_ = 0;

    // The page: until one is set up, a 200 x 300 window at one bit a sample. The block
    // headers give its raw line bytes.
    Page page_{.width = 200, .height = 300, .bitDepth = 1};
    // The line routines drop page_.padPixels leading pixels instead of padding.
    bool skipLeading_ = false;

    // Acquisition.
    std::uint32_t acquireMode_ = 0;
    PMProgressCallback progressCallback_ = nullptr;
    bool pageStartPending_ = false;  // no block has yet told that the scanner started the page
    BlockStream blockStream_ = BlockStream::Cancelled;
    bool blockMode_ = false;  // blocks carry a line count (level digit 4 and up)
    std::uint16_t blockLines_ = 0;
    std::uint16_t blockLineIndex_ = 0;
    std::uint8_t blockStatus_ = 0;
    bool cancelPending_ = false;   // the next block is answered with CAN
    bool abortRequested_ = false;  // the caller aborted: lines still handed out are filled
    // Pixel type 4: the three colour planes of a line, gathered from three scanner lines.
    std::uint8_t* planeBuffer_ = nullptr;  // process heap, 3 * planeBytes_
    std::uint32_t planeBytes_ = 0;
};

}  // namespace tarnwick
