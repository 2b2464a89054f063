// One native transfer of an A4 colour page at 300 dpi through TWAINDSM and tarnwick.ds (installed
// in the prefix as the tests install it), as an application makes it: open, negotiate, enable
// without the dialog, wait for the page, take the DIB, close. bench/twain_page.sh times whole runs
// of this program against tarnscan.exe writing the same page.
// twain_native_page [PRODUCT]: with a product name, that source as it is installed (the
// installer's test), and nothing installed by the program.
#include <cstdio>
#include <string>

#include "installed_source.h"
#include "twain_application.h"

using namespace tarnwick::twain;
using namespace tarnwick::twain::test;

int main(int argc, char** argv) {
    const std::string product = argc > 1 ? argv[1] : kProductName;
    if (argc <= 1 && InstallSource(false).empty()) return 2;
    TwainApplication app("TWAINDSM.dll");
    if (!app.Loaded() || app.OpenManager() != TWRC_SUCCESS || app.OpenSource(product) != TWRC_SUCCESS) return 3;
    SetNumber(app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
    SetNumber(app, ICAP_XRESOLUTION, TWTY_FIX32, 300);
    SetNumber(app, ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_A4);
    TW_USERINTERFACE ui{0, 1, nullptr};
    if (app.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return 4;
    if (app.WaitForMessage() != MSG_XFERREADY) return 5;
    TW_HANDLE image = nullptr;
    if (app.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &image) != TWRC_XFERDONE) return 6;
    std::printf("%lu bytes\n", static_cast<unsigned long>(GlobalSize(image)));
    app.Free(image);
    TW_PENDINGXFERS pending{};
    app.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    app.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    app.CloseSource();
    app.CloseManager();
    return 0;
}
