// The backend's options: the settings catalogue as descriptors with the well-known names and units,
// their values and the rules a frontend's requests are checked against. Nothing here touches the
// scanner.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sane_api.h"
#include "scan_settings.h"
#include "scan_window.h"
#include "scanner_session.h"
#include "settings_catalogue.h"
#include "tarnwick/record.h"

namespace tarnwick::sane {

enum OptionIndex : SANE_Int {
    kOptionCount = 0,
    kStandardGroup,
    kMode,
    kDepth,
    kResolution,
    kSource,
    kPreview,
    kGeometryGroup,
    kTopLeftX,
    kTopLeftY,
    kBottomRightX,
    kBottomRightY,
    kEnhancementGroup,
    kBrightness,
    kSharpness,
    kThreshold,
    kGamma,
    kMirror,
    kFocusGroup,
    kAutofocus,
    kFocus,
    kNumberOfOptions
};

class Options {
public:
    explicit Options(const source::SettingsCatalogue& catalogue);
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // Null for an index out of range.
    const SANE_Option_Descriptor* Descriptor(SANE_Int index) const;
    SANE_Status Get(SANE_Int index, void* value) const;
    // `info` may be null. A value the scanner cannot take exactly is rounded (SANE_INFO_INEXACT),
    // as are millimetres a hundredth of a millimetre or less outside their range; any other value
    // outside the constraint is refused with SANE_STATUS_INVAL and changes nothing.
    SANE_Status Set(SANE_Int index, const void* value, SANE_Int* info);

    // The page the options ask for.
    source::ScanSettings Settings() const;
    // The focus to set before a page: absent unless the frontend asked for one.
    std::optional<source::FocusRequest> Focus() const;
    // The parameters of that page as the driver will deliver it; for a window that holds no
    // pixel the best estimate (no pixels or no lines).
    SANE_Parameters Parameters() const;

private:
    bool IsActive(SANE_Int index) const { return (descriptors_[index].cap & SANE_CAP_INACTIVE) == 0; }
    SANE_Status SetWord(SANE_Int index, SANE_Word value, SANE_Int& info);
    SANE_Status SetString(SANE_Int index, const char* value, SANE_Int& info);
    void SetActive(SANE_Int index, bool active);
    // Brings the options that depend on mode, source and autofocus in line with them.
    void UpdateDependents();
    // The window over the whole area of the chosen source.
    void CoverWholeArea();
    source::ScanSource Source() const;
    source::AreaSize SourceArea() const;

    source::SettingsCatalogue catalogue_;
    std::array<SANE_Option_Descriptor, kNumberOfOptions> descriptors_{};
    std::array<SANE_Word, kNumberOfOptions> words_{};  // values of BOOL, INT and FIXED options
    std::size_t modeIndex_ = 0;                         // into modeNames_
    std::size_t sourceIndex_ = 0;                       // into sourceNames_
    bool focusSet_ = false;
    // The catalogue's lists as the descriptors give them (string lists end with null, word lists
    // start with their length).
    std::vector<source::ScanMode> modes_;  // the modes of 8 bits or fewer: depth is its own option
    std::vector<SANE_String_Const> modeNames_;
    std::vector<SANE_String_Const> sourceNames_;
    std::vector<std::vector<SANE_Word>> depthLists_;  // for each of modes_
    std::vector<SANE_Word> gammaList_;
    SANE_Range brightnessRange_{};
    SANE_Range sharpnessRange_{};
    SANE_Range resolutionRange_{};
    SANE_Range xRange_{};
    SANE_Range yRange_{};
};

}  // namespace tarnwick::sane
