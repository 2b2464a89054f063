/*
 * Gathers the real SetupAPI, file and WinUSB functions in one table, built on the first call and
 * shared by every later caller.
 */
#include "winusb_api.h"

namespace tessport_winusb {

const WinUsbApi& SystemWinUsbApi() {
    // Entries are matched to the table's members by position, so their order matters.
    static const WinUsbApi api{
        SetupDiGetClassDevsW,
        SetupDiEnumDeviceInterfaces,
        SetupDiGetDeviceInterfaceDetailW,
        SetupDiGetDeviceRegistryPropertyW,
        SetupDiDestroyDeviceInfoList,
        CreateFileW,
        CloseHandle,
        WinUsb_Initialize,
        WinUsb_Free,
        WinUsb_GetAssociatedInterface,
        WinUsb_QueryInterfaceSettings,
        WinUsb_QueryPipe,
        WinUsb_SetCurrentAlternateSetting,
        WinUsb_SetPipePolicy,
        WinUsb_ReadPipe,
        WinUsb_WritePipe,
        WinUsb_ResetPipe,
    };
    return api;
}

}  // namespace tessport_winusb
