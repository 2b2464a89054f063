// The FS engine object: construction, opening, identification and closing.
#include "fs_engine.h"

#include <cstring>

#include "channel/control_bytes.h"
#include "engine/shared_tables.h"

namespace tarnwick {

namespace {

// ExtendedIdentity offsets.
constexpr std::uint32_t kIdLevel = 0;
constexpr std::uint32_t kIdBasicResolution = 4;
constexpr std::uint32_t kIdLowResolution = 8;
constexpr std::uint32_t kIdResolutionHalf = 12;
constexpr std::uint32_t kIdMainArea = 20;
constexpr std::uint32_t kIdAdfArea = 28;
constexpr std::uint32_t kIdTpuArea = 36;
constexpr std::uint32_t kIdAdfCapabilities = 44;
constexpr std::uint32_t kIdModelName = 46;

constexpr std::uint8_t kInstalled = 0x80;  // ExtendedStatus bytes 1 (ADF) and 2 (TPU)
constexpr std::uint8_t kAdfFirstCapability = 0x20;
constexpr std::uint8_t kAdfSecondCapability = 0x10;

// The level number of the two level characters; 0 for a level this engine does not serve.
std::uint32_t LevelNumber(char letter, char digit) {
    // The numbering is not even: digits 3 to 5 give levels 1 to 3, while 6 to 8 give their own
    // number, so 4 and 5 never come out. Identify turns a scanner away on 0.
    if (letter != 'B') return 0;
    switch (digit) {
        case '3': return 1;
        case '4': return 2;
        case '5': return 3;
        case '6': return 6;
        case '7': return 7;
        case '8': return 8;
        default: return 0;
    }
}

}  // namespace

FsEngine::FsEngine(DriverContext& context) : ScanEngine(context) {}

FsEngine::~FsEngine() { ReleaseBlockBuffer(); }

int FsEngine::Open() {
    // opened_ is set only once identification has succeeded, so a repeated call on an open engine
    // leaves a page under way alone, and a call after a failure runs the whole sequence again.
    if (opened_) return 1;
    ReleaseBlockBuffer();
    // Only the size is set here. PrepareBlockBuffer allocates the memory when the first
    // AcquireImage of a page needs it, and may choose another size.
    blockBufferSize_ = kStandardBlockSize;
    transfer_ = Transfer::NotStarted;
    pageReady_ = false;
    if (!OpenPort()) return 0;
    if (!Identify()) return 0;  // the port stays open
    opened_ = true;
    return 1;
}

void FsEngine::Close() {
    if (!opened_) return;
    opened_ = false;
    ClosePort();
    ReleaseBlockBuffer();
    // Whatever page was under way is gone with the buffer.
    transfer_ = Transfer::NotStarted;
    pageReady_ = false;
}

int FsEngine::Identify() {
    ScannerRecord& record = Record();
    if (!ResetScanner()) return 0;
    if (!SendFsCommand('I')) return 0;
    if (!Read(identity_.data(), kIdentitySize)) return 0;

    record.engineKind = TARNWICK_ENGINE_FS;
    record.lowResolution = static_cast<std::uint16_t>(2 * LoadLe16(&identity_[kIdLowResolution]));
    // The record keeps the low 16 bits of this field; the area arithmetic below uses
    // BasicResolution(), which reads all 32.
    record.highResolution = LoadLe16(&identity_[kIdBasicResolution]);
    record.resolutionHalf = static_cast<std::uint16_t>(LoadLe16(&identity_[kIdResolutionHalf]) >> 1);
    record.levelString[0] = static_cast<char>(identity_[kIdLevel]);
    record.levelString[1] = static_cast<char>(identity_[kIdLevel + 1]);
    record.levelString[2] = '\0';
    const std::uint32_t level = LevelNumber(record.levelString[0], record.levelString[1]);
    record.commandLevel = level;
    // Every area size is divided by the basic resolution: a scanner reporting none is not served.
    if (level == 0 || BasicResolution() == 0) {
        lastError_ = TARNWICK_ERROR_UNSUPPORTED_LEVEL;
        return 0;
    }

    if (level > 1) {
        if (!RequestStatus(status_.data())) {
            lastError_ = TARNWICK_ERROR_STATUS_REQUEST;
            return 0;
        }
        // Start from none, so a unit found at an earlier opening does not linger. When both
        // installed bits are set, the ADF wins.
        record.optionKind = TARNWICK_OPTION_NONE;
        if (status_[1] & kInstalled) {
            record.optionKind = TARNWICK_OPTION_ADF;
            const std::uint8_t capabilities = identity_[kIdAdfCapabilities];
            const bool first = (capabilities & kAdfFirstCapability) != 0;
            record.optionCapA = first ? 1 : 0;
            // The second capability counts only together with the first: a byte of 0x10 alone
            // leaves both at 0, 0x30 sets both. EnableOption later reduces any nonzero value to 1
            // for an ADF whose optionCapA is 0.
            record.optionCapB = first && (capabilities & kAdfSecondCapability) ? 1 : 0;
        } else if (status_[2] & kInstalled) {
            record.optionKind = TARNWICK_OPTION_TPU;
        }
    }
    // A level-1 scanner is not asked for its status: its option unit is the caller's.
    TakeAreas(record.optionKind);

    // CheckModel fills modelCode only for a doubled model and returns 0 otherwise, so the plain
    // name must be written here.
    if (!CheckModel(record.modelCode)) std::memcpy(record.modelCode, kPlainCodeName, sizeof kPlainCodeName);
    record.areaSelect = 0;
    record.halftoneCount = HalftoneCount();
    const std::uint32_t basic = BasicResolution();
    record.areaCount = 1;
    // Pixels at the basic resolution become hundredths of an inch, rounded down: 5100 pixels at
    // 600 dpi give 850. The check for a zero resolution above must stay ahead of this division.
    record.mainWidth = areas_[0].width * 100 / basic;
    record.mainHeight = areas_[0].height * 100 / basic;
    if (record.optionKind != TARNWICK_OPTION_NONE) {
        record.areaCount = 2;
        record.optionWidth = areas_[1].width * 100 / basic;
        record.optionHeight = areas_[1].height * 100 / basic;
    }
    WriteFixedRecordValues(record, level);
    return 1;
}

void FsEngine::TakeAreas(std::uint32_t optionKind) {
    auto areaAt = [this](std::uint32_t offset) {
        // An area is two 32-bit little-endian numbers, width first, so each takes 8 bytes of the
        // identity.
        return Area{LoadLe32(&identity_[offset]), LoadLe32(&identity_[offset + 4])};
    };
    areas_[0] = areaAt(kIdMainArea);
    // Without a known option unit its area is empty, so selecting it scans nothing.
    Area option{};
    if (optionKind == TARNWICK_OPTION_ADF) option = areaAt(kIdAdfArea);
    if (optionKind == TARNWICK_OPTION_TPU) option = areaAt(kIdTpuArea);
    areas_[1] = option;
    areas_[2] = option;
}

int FsEngine::CheckModel(char* target) {
    // The extra element is never written by the loop or the padding, so the name stays terminated
    // even when the field fills its whole length.
    char name[kModelNameLength + 1] = {};
    const char* field = reinterpret_cast<const char*>(&identity_[kIdModelName]);
    std::uint32_t length = 0;
    while (length < kModelNameLength && field[length] != '\0') {
        name[length] = field[length];
        ++length;
    }
    // A name shorter than the field is padded with blanks to full length before it is stored and
    // compared; an empty one stays all zeros.
    if (length != 0) std::memset(name + length, ' ', kModelNameLength - length);
    std::memcpy(Record().modelName, name, sizeof name);
    if (!IsDoubledModel(name, true)) return 0;
    std::memcpy(target, kDoubledCodeName, sizeof kDoubledCodeName);
    return 1;
}

// The buffer must hold kStatusSize bytes. Callers pass status_, so each request replaces the
// status bytes read before.
int FsEngine::RequestStatus(std::uint8_t* buffer) {
    if (!SendFsCommand('F')) return 0;
    return Read(buffer, kStatusSize);
}

std::uint32_t FsEngine::BasicResolution() const { return LoadLe32(&identity_[kIdBasicResolution]); }

}  // namespace tarnwick
