// The source's dialog: the scan dialog over the negotiated settings. What the person chooses goes
// back into the negotiation in TWAIN's terms before the source hears of Scan or OK.
#include <cmath>
#include <optional>

#include "preview_scan.h"
#include "user_interface.h"
#include "win32/scan_dialog.h"

namespace tarnwick::twain {

namespace {

using twain_dialog::DialogPurpose;
using twain_dialog::ScanDialog;
using twain_dialog::ScanDialogCallbacks;

// The catalogue as the negotiation can hold it: the flatbed and the feeder.
source::SettingsCatalogue OfferedInDialog(const Negotiation& settings) {
    source::SettingsCatalogue offered = settings.catalogue;
    std::erase(offered.sources, source::ScanSource::Transparency);
    return offered;
}

void TakeChoices(const source::ScanSettings& chosen, Negotiation& settings) {
    const source::ScanMode family = source::FamilyOf(chosen.mode);
    settings.pixelType = family == source::ScanMode::Lineart ? TWPT_BW
                         : family == source::ScanMode::Gray  ? TWPT_GRAY
                                                             : TWPT_RGB;
    // 16 bits per sample only where the transfer can carry them; 8 otherwise.
    settings.deep = source::DepthOf(chosen.mode) == 16 && settings.DeepAllowed();
    settings.dpi = chosen.resolution;
    settings.feederEnabled = chosen.source == source::ScanSource::Adf;
    // To the millionth of an inch, so that an area given back unchanged is the frame it came from.
    const auto inches = [](double millimetres) {
        return std::round(millimetres / source::kMillimetresPerInch * 1e6) / 1e6;
    };
    const source::AreaRequest& area = chosen.area;
    const double left = area.left.value_or(0);
    const double top = area.top.value_or(0);
    settings.frame = {inches(left), inches(top), area.width ? inches(left + *area.width) : settings.AreaWidth(),
                      area.height ? inches(top + *area.height) : settings.AreaHeight()};
    settings.FitFrame();
    settings.brightness = chosen.brightness;
}

class DialogInterface final : public UserInterface {
public:
    explicit DialogInterface(source::ScannerSession& session) : session_(session) {}

    bool Show(HWND parent, Negotiation& settings, bool settingsOnly, Events events) override {
        Close();
        const source::SettingsCatalogue offered = OfferedInDialog(settings);
        ScanDialogCallbacks callbacks;
        callbacks.preview = [this, offered](source::ScanSource scanSource, twain_dialog::PreviewImage& image,
                                            std::string& error) {
            return twain_dialog::ScanPreview(session_, offered, scanSource, image, error);
        };
        callbacks.scan = [&settings, settingsOnly, events](const source::ScanSettings& chosen) {
            TakeChoices(chosen, settings);
            if (settingsOnly) {
                events.settingsSaved();
            } else {
                events.scan();
            }
        };
        callbacks.cancel = events.cancel;
        dialog_.emplace(offered, settings.Settings(),
                        settingsOnly ? DialogPurpose::CollectSettings : DialogPurpose::Scan, std::move(callbacks));
        if (dialog_->Open(parent)) return true;
        dialog_.reset();
        return false;
    }

    void Close() override { dialog_.reset(); }

    bool HandleMessage(MSG& message) override { return dialog_ && dialog_->HandleMessage(message); }

private:
    source::ScannerSession& session_;
    std::optional<ScanDialog> dialog_;
};

}  // namespace

std::unique_ptr<UserInterface> MakeUserInterface(source::ScannerSession& session) {
    return std::make_unique<DialogInterface>(session);
}

}  // namespace tarnwick::twain
