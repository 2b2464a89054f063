// Ostrel's exports: undecorated __stdcall names through ostrel.def. No exception leaves them: a
// throw is a failure (FALSE) to the caller.
#include <windows.h>

#include "calibration_dialog.h"
#include "catch_all.h"
#include "utility_page.h"

using c_boundary::CatchAll;

extern "C" {

// Called by the scanner control panel to add this module's pages for a device.
BOOL WINAPI EnumStiPropPages(PSTI_DEVICE_INFORMATIONW device, LPFNADDPROPSHEETPAGE addPage, LPARAM parameter) {
    return CatchAll<BOOL>(FALSE, [&] { return ostrel::AddUtilityPage(device, addPage, parameter); });
}

BOOL WINAPI ScreenCalibration(HWND parent) {
    return CatchAll<BOOL>(FALSE, [&] {
        ostrel::RunCalibrationDialog(parent);
        return TRUE;
    });
}

// Setup runs the calibration once; its other arguments carry nothing this module needs.
BOOL WINAPI SetupSupport(HWND parent, DWORD, DWORD, DWORD) {
    return CatchAll<BOOL>(FALSE, [&] {
        ostrel::RunCalibrationDialog(parent);
        return TRUE;
    });
}

}  // extern "C"
