// Opening a scanner: model, command level, resolutions, areas and option unit, written
// into the caller's record.
#include <cstring>
#include <new>

#include "channel/control_bytes.h"
#include "engine/shared_tables.h"
#include "esc_engine.h"
#include "ext_status.h"

namespace tarnwick {

namespace {

constexpr std::uint32_t kModelNameOffset = 8;
// Level characters, one resolution entry and the area entry.
constexpr std::uint32_t kShortestIdentity = 10;
// Has to reach past the last byte ExtStatusView reads: TpuHeight ends at index 4 + 10 = 14, so 16
// bytes cover it.
constexpr std::uint32_t kExtStatusCleared = 16;

// The digit compares as a signed character: from 0x80 up it counts as below '0'.
bool DigitSupported(char digit) { return static_cast<signed char>(digit) > '2'; }

// For a supported digit; 0 = unsupported.
std::int32_t CommandLevelFor(char letter, char digit) {
    const auto d = static_cast<signed char>(digit);
    if (letter == 'A') return d == '5' ? 4 : 0;
    if (letter != 'B') return 0;
    // Digits without a case of their own, such as '6' and '9', give level 6. '0' to '2' would too,
    // so Identify runs DigitSupported before it calls this.
    switch (d) {
        case '3': return 1;
        case '4': return 2;
        case '5': return 3;
        case '7': return 7;
        case '8': return 8;
        default: return 6;
    }
}

// Pixels at the top resolution in 1/100 inch; the record keeps the low 16 bits.
std::uint32_t Hundredths(std::uint32_t pixels, std::uint32_t topResolution) {
    // 5100 pixels at 600 dpi give 510000 / 600 = 850, or 8.5 inches. The divisor must not be 0,
    // which Identify makes sure of before it stores a table.
    return (pixels * 100 / topResolution) & 0xFFFF;
}

}  // namespace

// Takes the last entry, not the largest, so the table's order matters; 0 means that no table is
// loaded.
std::uint16_t EscEngine::TopResolution() const {
    return resolutionCount_ > 0 ? resolutionTable_[resolutionCount_ - 1] : 0;
}

// Each step needs the one before it: the model decides whether sizes are doubled, the identity
// reply gives table and level, and the level decides whether ESC 'f' may be asked. A failure
// returns at once and leaves in the record whatever was written up to then.
EscEngine::Identification EscEngine::Identify() {
    const Identification failed = Identification::kFailed;
    ScannerRecord& record = Record();
    if (!ResetScanner()) return failed;
    StopBlocks();
    const ModelQuery model = QueryModel(record.modelCode);
    // QueryModel has already written the code name of a doubled model. Any other outcome, even an
    // unanswered query, gets the plain name and identification goes on.
    if (model != ModelQuery::kDoubled) std::memcpy(record.modelCode, kPlainCodeName, sizeof kPlainCodeName);

    if (!SendCommand('I')) return failed;
    const Reply reply = ReadReply(replyBuffer_, kReplyBufferSize, 0);
    // The areas are measured by the top resolution: without one (no entry, or 0 dpi) the
    // scanner cannot be used.
    if (!reply.Ok() || reply.length < kShortestIdentity) return failed;

    const std::uint8_t* data = replyBuffer_;
    // The reply is 2 level bytes, 3 bytes per resolution and 5 for the area. 16 bytes give (16 -
    // 7) / 3 = 3 entries, with values at offsets 3, 6 and 9 and the area at 12 and 14.
    const std::uint32_t count = (reply.length - 7u) / 3u;
    const std::uint16_t listedTop = LoadLe16(data + 3 * count);
    // Tested after wrapping to 16 bits, as the table stores it: 32768 doubled becomes 0 and would
    // later be a divisor. The old table is still intact at this point.
    if (static_cast<std::uint16_t>(listedTop * (doubledResolution_ ? 2 : 1)) == 0) return failed;
    delete[] resolutionTable_;
    resolutionCount_ = 0;
    // The spare element takes the doubled resolution appended below. The count was zeroed first,
    // so a failed allocation leaves TopResolution at 0 instead of reading a null table.
    resolutionTable_ = new (std::nothrow) std::uint16_t[count + 1];
    if (resolutionTable_ == nullptr) return failed;
    resolutionCount_ = static_cast<std::int16_t>(count);
    for (std::uint32_t i = 0; i < count; ++i) resolutionTable_[i] = LoadLe16(data + 3 + 3 * i);
    record.lowResolution = resolutionTable_[0];
    record.highResolution = resolutionTable_[count - 1];
    record.engineKind = TARNWICK_ENGINE_ESC;
    areaTable_[0] = Area{LoadLe16(data + 3 * count + 3), LoadLe16(data + 3 * count + 5)};

    // Entries 300 and 600 become 300, 600 and 1200. The area grows by the same factor, so its size
    // in inches stays: 5100 / 600 equals 10200 / 1200.
    if (doubledResolution_) {
        resolutionTable_[count] = static_cast<std::uint16_t>(record.highResolution * 2);
        record.highResolution = resolutionTable_[count];
        resolutionCount_ = static_cast<std::int16_t>(count + 1);
        areaTable_[0] = Area{areaTable_[0].width * 2, areaTable_[0].height * 2};
    }

    // Forgets the unit of an earlier identification; at level 1 nothing below sets these again.
    optionKind_ = TARNWICK_OPTION_NONE;
    optionPresent_ = false;
    areaTable_[1] = Area{};
    areaTable_[2] = Area{};

    const char letter = static_cast<char>(data[0]);
    const char digit = static_cast<char>(data[1]);
    // Stored before the level is judged, so the caller can read the characters of a refused
    // scanner too.
    record.levelString[0] = letter;
    record.levelString[1] = digit;
    record.levelString[2] = '\0';
    if (!DigitSupported(digit)) return failed;
    // Must be set before RequestExtStatus, which asks nothing while the level is below 2.
    commandLevel_ = CommandLevelFor(letter, digit);
    record.commandLevel = static_cast<std::uint32_t>(commandLevel_);
    if (commandLevel_ == 0) return failed;

    // A level-1 scanner has no ESC 'f': the caller's optionKind stays.
    if (commandLevel_ > 1) {
        if (!RequestExtStatus(replyBuffer_, kReplyBufferSize)) return failed;
        ReadOptionUnit();
    }

    record.areaSelect = 0;
    record.halftoneCount = HalftoneCount();
    WriteAreasToRecord();
    WriteFixedRecordValues(record, record.commandLevel);
    return model == ModelQuery::kWithoutStx ? Identification::kModelReplyWithoutStx : Identification::kIdentified;
}

// Expects the ESC 'f' answer in replyBuffer_, so no other reply may be read in between. An
// installed ADF hides a TPU.
void EscEngine::ReadOptionUnit() {
    ScannerRecord& record = Record();
    const ExtStatusView status(replyBuffer_);
    const std::uint32_t factor = doubledResolution_ ? 2 : 1;
    if (status.Adf() & kUnitInstalled) {
        optionKind_ = TARNWICK_OPTION_ADF;
        const Area adf{status.AdfWidth() * factor, status.AdfHeight() * factor};
        // Both option slots get the ADF size, because areaSelect may be 1 or 2. A TPU fills slot 1
        // only.
        areaTable_[1] = adf;
        areaTable_[2] = adf;
        const std::uint8_t main = status.Main();
        record.optionCapA = (main & kAdfCapabilityA) ? 1 : 0;
        // Capability B counts only together with A: a main status of 0x10 gives 0 and 0, 0x30
        // gives 1 and 1.
        record.optionCapB = ((main & kAdfCapabilityA) && (main & kAdfCapabilityB)) ? 1 : 0;
    } else if (status.Tpu() & kUnitInstalled) {
        optionKind_ = TARNWICK_OPTION_TPU;
        areaTable_[1] = Area{status.TpuWidth() * factor, status.TpuHeight() * factor};
    }
    optionPresent_ = optionKind_ != TARNWICK_OPTION_NONE;
    record.optionKind = static_cast<std::uint32_t>(optionKind_);
}

void EscEngine::WriteAreasToRecord() {
    ScannerRecord& record = Record();
    const std::uint32_t top = TopResolution();
    record.mainWidth = Hundredths(areaTable_[0].width, top);
    record.mainHeight = Hundredths(areaTable_[0].height, top);
    record.areaCount = 1;
    // Goes by the record's kind, so ReadOptionUnit has to run first. Without a unit the option
    // sizes in the record are left untouched.
    if (record.optionKind != TARNWICK_OPTION_NONE) {
        record.optionWidth = Hundredths(areaTable_[1].width, top);
        record.optionHeight = Hundredths(areaTable_[1].height, top);
        record.areaCount = 2;
    }
}

EscEngine::ModelQuery EscEngine::QueryModel(char* codeName) {
    // Cleared before anything can fail, so a scanner that does not answer never inherits the
    // doubling of the previous one.
    doubledResolution_ = false;
    if (!SendCommand('?')) return ModelQuery::kOther;
    const Reply reply = ReadReply(replyBuffer_, kReplyBufferSize, 0);
    if (reply.result == ReplyStatus::NoStx) return ModelQuery::kWithoutStx;
    if (!reply.Ok()) return ModelQuery::kOther;

    // Only bytes the scanner sent count: a short reply ends the name early.
    char name[kModelNameLength + 1];
    std::uint32_t length = 0;
    while (length < kModelNameLength && kModelNameOffset + length < reply.length &&
           replyBuffer_[kModelNameOffset + length] != 0) {
        name[length] = static_cast<char>(replyBuffer_[kModelNameOffset + length]);
        ++length;
    }
    // A name that was received is filled with blanks to full length before it is compared; an
    // empty one stays empty.
    if (length > 0) {
        while (length < kModelNameLength) name[length++] = ' ';
    }
    name[length] = '\0';
    std::memcpy(Record().modelName, name, length + 1);

    if (!IsDoubledModel(name, false)) return ModelQuery::kOther;
    std::memcpy(codeName, kDoubledCodeName, sizeof kDoubledCodeName);
    doubledResolution_ = true;
    return ModelQuery::kDoubled;
}

int EscEngine::RequestExtStatus(std::uint8_t* buffer, std::uint32_t capacity) {
    // Cleared bytes read as "no option unit, no error" when nothing is asked or sent.
    std::memset(buffer, 0, kExtStatusCleared);
    // Counts as success with a cleared buffer, so callers need no level check. The clearing
    // ignores capacity: the buffer must hold at least 16 bytes.
    if (commandLevel_ < 2) return 1;
    if (!SendCommand('f')) return 0;
    // The data goes behind the space of the header, where ExtStatusView expects it.
    return ReadReply(buffer, capacity, kReplyHeaderSize).Ok() ? 1 : 0;
}

}  // namespace tarnwick
