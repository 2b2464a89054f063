// What a client asks of a scan job (the ScanSettings document of POST ScanJobs), read with a
// namespace-blind XML parser so that clients writing default-namespace XML are understood too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "scan_settings.h"
#include "settings_catalogue.h"

namespace tarnwick::escl {

enum class DocumentFormat { Jpeg, Png, Pdf };

const char* MimeType(DocumentFormat format);
std::optional<DocumentFormat> FormatOfMimeType(std::string_view mime);

// The protocol's name of a mode ("RGB24") and back.
const char* ColorModeName(source::ScanMode mode);
std::optional<source::ScanMode> ModeOfColorModeName(std::string_view name);

struct ScanTicket {
    source::ScanSettings settings;  // area in millimetres, as the caller layer takes it
    DocumentFormat format = DocumentFormat::Jpeg;
};

// Documents longer than this are refused unread.
inline constexpr std::size_t kMaxTicketBytes = 64 * 1024;

// Reads a ScanSettings document against what the scanner offers. Missing elements take the
// conservative defaults (platen where there is one, 300 dpi or the nearest, the whole area,
// colour for a photo, grey otherwise); anything the scanner does not offer fails with `error`.
// `highDepth`: whether the 16-bit modes are offered.
std::optional<ScanTicket> ParseScanTicket(std::string_view document, const source::SettingsCatalogue& catalogue,
                                          bool highDepth, std::string& error);

}  // namespace tarnwick::escl
