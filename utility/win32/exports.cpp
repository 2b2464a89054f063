// Ostrel's exports: undecorated __stdcall names through ostrel.def.
#include <windows.h>

#include "calibration_dialog.h"
#include "utility_page.h"

extern "C" {

// Called by the scanner control panel to add this module's pages for a device.
BOOL WINAPI EnumStiPropPages(PSTI_DEVICE_INFORMATIONW device, LPFNADDPROPSHEETPAGE addPage, LPARAM parameter) {
    return ostrel::AddUtilityPage(device, addPage, parameter);
}

BOOL WINAPI ScreenCalibration(HWND parent) {
    ostrel::RunCalibrationDialog(parent);
    return 1;
}

// Setup runs the calibration once; its other arguments carry nothing this module needs.
BOOL WINAPI SetupSupport(HWND parent, DWORD, DWORD, DWORD) {
    ostrel::RunCalibrationDialog(parent);
    return 1;
}

}  // extern "C"
