// The preview the scan dialog shows: a colour page of a source's whole area at 75 dpi, read
// through the caller layer like any other page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scanner_session.h"
#include "settings_catalogue.h"

namespace tarnwick::twain_dialog {

struct PreviewImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;  // rows top-down, R, G, B, width * 3 bytes each
};

// Scans the preview of `scanSource` with the session's scanner; on failure `error` says why and
// `image` is left empty.
bool ScanPreview(source::ScannerSession& session, const source::SettingsCatalogue& catalogue,
                 source::ScanSource scanSource, PreviewImage& image, std::string& error);

}  // namespace tarnwick::twain_dialog
