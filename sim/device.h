// The simulated scanner at the byte level: what the host writes is parsed as the scanner's
// command language, and the scanner's answers wait in an output queue for the host to read.
// Behaviour not fixed by the command language (and every hostile option) is in sim/README.md.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chart.h"
#include "prepared_lines.h"
#include "profile.h"

namespace tessport_sim {

// What the host has set since the last reset.
struct DeviceSettings {
    std::uint16_t resolution[2] = {300, 300};  // main and sub scan direction
    std::uint8_t zoom[2] = {100, 100};
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t colourCode = 0x00;
    std::uint8_t depth = 8;
    std::uint8_t threshold = 0x80;
    bool mirror = false;
    std::uint8_t optionControl = 0;     // 0 = main area, otherwise the option unit
    std::uint8_t escLinesPerBlock = 0;  // ESC 'd'; 0 = one line per block
    std::uint8_t fsLinesPerBlock = 1;   // FS 'W' offset 28
    ToneSettings tone;
};

class Device {
public:
    Device(DeviceProfile profile, std::unique_ptr<PageSource> source);

    // The DD calls; true = success.
    bool IsReady() const;
    bool Open();
    void Close();
    bool Read(void* buffer, std::uint32_t count);
    bool Write(const void* buffer, std::uint32_t count);

    const DeviceProfile& Profile() const { return profile_; }
    const PageSource& Source() const { return *source_; }
    // The scan a start command would make now.
    ScanSettings CurrentScanSettings() const;
    std::uint32_t SheetsLeft() const { return sheetsLeft_; }
    bool Disconnected() const { return disconnected_; }
    // Bytes the scanner has queued for the host that the host has not read yet.
    std::size_t Pending() const { return out_.size() - outPos_; }
    // DD calls of each kind since the device was made (failed ones included).
    std::uint32_t ReadCalls() const { return readCalls_; }
    std::uint32_t WriteCalls() const { return writeCalls_; }
    std::uint32_t OpenCalls() const { return openCalls_; }
    // The port works again: no more failing calls and the link is up; other hostile options stay.
    void ClearFaults();

private:
    enum class Input { kCommand, kPrefix, kParameters };

    struct Transfer {
        bool active = false;
        bool fs = false;
        bool awaitingReply = false;  // a block was sent; ACK asks for the next, CAN ends the page
        std::uint32_t bytesPerLine = 0;
        std::uint32_t lineCount = 0;
        std::uint64_t pageBytes = 0;
        std::uint64_t sentBytes = 0;
        std::uint32_t blocksSent = 0;
        bool blockMode = false;
        std::uint32_t linesPerBlock = 1;
        std::uint64_t fullBlockBytes = 0;
        std::uint64_t fullBlocks = 0;
        std::uint64_t lastBlockBytes = 0;
    };

    // Input (device.cpp).
    void HandleBytes(const std::uint8_t* bytes, std::uint32_t count);
    void HandleByte(std::uint8_t byte);
    void HandleParameters(const std::uint8_t* bytes, std::uint32_t count);
    void Dispatch(std::uint8_t prefix, std::uint8_t letter);
    void FeedSheet();
    void EjectSheet();
    void Reset();

    // Output (device.cpp).
    void Emit(const std::uint8_t* bytes, std::size_t count);
    void EmitByte(std::uint8_t byte) { Emit(&byte, 1); }
    void EmitReply(std::uint8_t letter, std::vector<std::uint8_t> data);
    void EmitUnframed(std::uint8_t letter, std::vector<std::uint8_t> data);
    std::uint32_t ApplyReplyOverrides(std::uint8_t letter, std::vector<std::uint8_t>& data) const;
    std::uint8_t HeaderStatus() const;

    // ESC command set (esc_commands.cpp).
    bool EscCommandAvailable(std::uint8_t letter) const;
    void EscCommand(std::uint8_t letter);
    bool EscSetting(std::uint8_t letter, const std::uint8_t* p);
    std::vector<std::uint8_t> EscIdentity() const;
    std::vector<std::uint8_t> EscModel() const;
    std::vector<std::uint8_t> EscExtendedStatus() const;
    std::vector<std::uint8_t> FocusStatus() const;
    void SetFocus(std::uint8_t value);

    // FS command set (fs_commands.cpp).
    void FsCommand(std::uint8_t letter);
    bool ApplyScanParamBlock(const std::uint8_t* p);
    std::vector<std::uint8_t> FsIdentity() const;
    std::vector<std::uint8_t> FsStatus() const;

    // Shared checks (device_checks.cpp).
    bool OptionValueAllowed(std::uint8_t value) const;
    bool WindowFits(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t xDpiTimes100,
                    std::uint32_t yDpiTimes100, std::uint8_t option) const;
    bool AdfSelected() const;
    bool AdfHoldsPaper() const;
    bool AdfPaperOut() const;
    bool TakeSheetForScan();

    // Image transfer (transfer.cpp).
    void StartEscScan();
    void StartFsScan();
    bool PrepareTransfer(bool fs);
    void SendEscBlock();
    void SendFsBlock();
    void AppendPageBytes(std::uint64_t start, std::uint64_t count);
    void FinishBlock(bool lastOfPage);
    void EndTransfer();

    DeviceProfile profile_;
    std::unique_ptr<PageSource> source_;
    bool open_ = false;
    bool disconnected_ = false;
    std::size_t disconnectAt_ = SIZE_MAX;  // output position after which the link drops
    std::uint32_t readCalls_ = 0;
    std::uint32_t writeCalls_ = 0;
    std::uint32_t openCalls_ = 0;

    std::vector<std::uint8_t> out_;
    std::size_t outPos_ = 0;

    Input input_ = Input::kCommand;
    std::uint8_t prefix_ = 0;
    std::uint8_t parameterLetter_ = 0;
    std::uint32_t parameterLength_ = 0;

    DeviceSettings settings_;
    Transfer transfer_;
    PreparedLines lines_;  // kept across pages of this session
    std::uint32_t sheetsLeft_ = 0;
    bool sheetInPlace_ = false;
    bool sheetScanned_ = false;
    std::uint8_t focusPosition_ = 64;
    bool focusFailed_ = false;
};

}  // namespace tessport_sim
