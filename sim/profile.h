// What the simulated scanner is: chosen by a profile text such as "esc-b8,adf,sheets=3"
// (grammar and names in sim/README.md).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paper_sizes.h"

namespace tessport_sim {

enum class OptionUnit { None, Adf, Tpu };

// A DD call that fails: the call-th one (counted from 1 since the device was created), and with
// `persistent` every later one as well.
struct FaultPoint {
    std::uint32_t call = 0;
    bool persistent = false;
    bool Hits(std::uint32_t n) const { return call != 0 && (n == call || (persistent && n > call)); }
};

// A reply to the command `letter` resized to `bytes` data bytes.
struct ReplyOverride {
    char letter = 0;
    std::uint32_t bytes = 0;
};

struct DeviceProfile {
    // Identity.
    bool fsCapable = false;
    char levelLetter = 'B';
    char levelDigit = '8';
    std::string modelName;      // at most 16 characters
    std::uint32_t baseDpi = 1200;
    std::uint32_t areaWidth = 0;  // main area, pixels at baseDpi
    std::uint32_t areaHeight = 0;

    // Option unit.
    OptionUnit optionUnit = OptionUnit::None;
    bool adfCapA = false;
    bool adfCapB = false;
    std::uint32_t sheets = 1;
    const PaperSize* adfPaper = nullptr;
    const PaperSize* tablePaper = nullptr;

    // Image on the platen: the test chart unless a file is given.
    std::string imagePath;
    std::uint32_t imageDpi = 300;

    // Focus measurement result (position relative to the nominal 64).
    int autoFocusPosition = 16;
    bool autoFocusFails = false;

    // Hostile behaviour.
    bool notReady = false;
    FaultPoint failRead;
    FaultPoint failWrite;
    FaultPoint failOpen;
    std::string nakLetters;
    std::uint8_t replyStatus = 0;
    std::uint8_t mainStatus = 0;
    std::uint8_t adfStatus = 0;
    std::uint8_t tpuStatus = 0;
    std::uint32_t zeroBlock = 0;
    std::uint32_t errorBlock = 0;
    std::uint32_t disconnectAfterBlocks = 0;
    std::uint32_t blockExtraBytes = 0;
    std::uint32_t blockLines = 0;
    std::uint32_t fsBlockBytes = 0;
    std::vector<ReplyOverride> replyLength;
    std::vector<ReplyOverride> replyExtra;
    std::uint32_t memoryChunks = UINT32_MAX;  // chunks of prepared lines before memory runs out

    // The command level number the scanner's level letter and digit stand for (0 = none known).
    int CommandLevel() const;
    // Models whose names make the driver double the top resolution and the areas.
    bool DoublesResolution() const;
    // The highest resolution the scanner accepts.
    std::uint32_t MaxDpi() const { return DoublesResolution() ? 2 * baseDpi : baseDpi; }
    // Model name padded with blanks to 16 characters.
    std::string PaddedModelName() const;
    std::uint32_t OptionAreaWidth() const;
    std::uint32_t OptionAreaHeight() const;
};

// A profile name and what the scanner it names is, for a device listing.
struct ProfileSummary {
    std::string_view name;
    std::string description;
};
std::vector<ProfileSummary> ProfileSummaries();

// Whether `text` ("PROFILE[,OPTION...]") starts with a known profile name.
bool NamesProfile(std::string_view text);

// Parses a profile text; an empty text is the default scanner. On failure `error` says why.
bool ParseProfile(std::string_view text, DeviceProfile& profile, std::string& error);

}  // namespace tessport_sim
