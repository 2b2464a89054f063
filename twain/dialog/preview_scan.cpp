/*
 * Scans one page in colour at the preview resolution: settings are prepared on the session, then
 * its reader is begun and drained row by row.
 */
#include "preview_scan.h"

#include "dialog_model.h"

namespace tarnwick::twain_dialog {

bool ScanPreview(source::ScannerSession& session, const source::SettingsCatalogue& catalogue,
                 source::ScanSource scanSource, PreviewImage& image, std::string& error) {
    image = {};
    source::ScanSettings settings = catalogue.Defaults();
    settings.mode = source::ScanMode::Color;
    settings.resolution = PreviewResolution(catalogue);
    settings.source = scanSource;
    if (!session.Prepare(settings, error)) return false;

    source::PageReader reader = session.Reader();
    if (!reader.Begin(nullptr, error)) return false;
    const source::ImageFormat& format = reader.Format();
    const std::size_t rowBytes = source::RowBytes(format);
    // The rows gather in a local page that is moved to the caller only at the end, so a failure
    // halfway leaves the image empty as it was reset above.
    PreviewImage page{format.width, format.height, {}};
    page.rgb.reserve(rowBytes * format.height);
    for (;;) {
        const std::uint8_t* row = nullptr;
        switch (reader.NextRow(row, error)) {
            case source::PageReader::Result::Row: page.rgb.insert(page.rgb.end(), row, row + rowBytes); break;
            case source::PageReader::Result::End: image = std::move(page); return true;
            case source::PageReader::Result::Failed: return false;
        }
    }
}

}  // namespace tarnwick::twain_dialog
