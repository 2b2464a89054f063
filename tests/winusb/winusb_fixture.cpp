/*
 * Sends descriptor 2 to a temporary file while an action runs, and puts the process-wide
 * environment and bus back to a known state around each test.
 */
#include "winusb_fixture.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarnwick::winusb_test {

void SetEnvironment(const std::string& name, const std::string& value) {
    ASSERT_EQ(_putenv((name + "=" + value).c_str()), 0);
}

// "NAME=" removes the variable from the C library's environment, which getenv reads.
void UnsetEnvironment(const std::string& name) { ASSERT_EQ(_putenv((name + "=").c_str()), 0); }

std::string CaptureStandardError(const std::function<void()>& action) {
    std::fflush(stderr);
    char folder[MAX_PATH];
    char name[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    // On failure here or at the open below, the action never runs and the returned text is the
    // reason.
    if (length == 0 || length >= MAX_PATH || GetTempFileNameA(folder, "tsp", 0, name) == 0) {
        return "cannot make a temporary file";
    }
    const int file = _open(name, _O_WRONLY | _O_BINARY | _O_TRUNC);
    if (file < 0) return "cannot open the temporary file";
    const int saved = _dup(2);
    _dup2(file, 2);
    action();
    // Buffered text must reach the file before descriptor 2 is restored, or the result would lack
    // it.
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
    _close(file);
    std::string text;
    {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        text = contents.str();
    }
    std::remove(name);
    return text;
}

// Gives "1a2b:3c4d"; the padding to four digits matters, as TestModelLine cuts at offsets 4 and 5.
std::string TestIds() {
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", kVendor, kProduct);
    return ids;
}

void WinUsbFixture::SetUp() {
    bus_.Clear();
    SetEnvironment("TESSPORT_USB", TestIds());
    // A timeout set by an earlier test, such as 7, would otherwise carry over.
    UnsetEnvironment("TESSPORT_USB_TIMEOUT");
}

void WinUsbFixture::TearDown() { bus_.Clear(); }

}  // namespace tarnwick::winusb_test
