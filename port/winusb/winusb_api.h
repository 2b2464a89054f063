// The WinUSB, SetupAPI and file calls the port makes, as one table of functions: the system's
// in tessport.dll, a simulated scanner's in the tests.
#pragma once

#include <windows.h>
#include <setupapi.h>
#include <winusb.h>

#include <tessport/tessport.h>

namespace tessport_winusb {

struct WinUsbApi {
    HDEVINFO(WINAPI* GetClassDevs)(const GUID* classGuid, PCWSTR enumerator, HWND parent, DWORD flags);
    BOOL(WINAPI* EnumDeviceInterfaces)(HDEVINFO set, PSP_DEVINFO_DATA device, const GUID* interfaceGuid, DWORD index,
                                       PSP_DEVICE_INTERFACE_DATA interfaceData);
    BOOL(WINAPI* GetDeviceInterfaceDetail)(HDEVINFO set, PSP_DEVICE_INTERFACE_DATA interfaceData,
                                           PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD detailSize,
                                           PDWORD requiredSize, PSP_DEVINFO_DATA device);
    BOOL(WINAPI* GetDeviceRegistryProperty)(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD property,
                                            PDWORD valueType, PBYTE buffer, DWORD size, PDWORD requiredSize);
    BOOL(WINAPI* DestroyDeviceInfoList)(HDEVINFO set);
    HANDLE(WINAPI* CreateFile)(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* CloseHandle)(HANDLE handle);
    BOOL(WINAPI* Initialize)(HANDLE device, PWINUSB_INTERFACE_HANDLE handle);
    BOOL(WINAPI* Free)(WINUSB_INTERFACE_HANDLE handle);
    BOOL(WINAPI* GetAssociatedInterface)(WINUSB_INTERFACE_HANDLE handle, UCHAR index,
                                         PWINUSB_INTERFACE_HANDLE associated);
    BOOL(WINAPI* QueryInterfaceSettings)(WINUSB_INTERFACE_HANDLE handle, UCHAR alternateSetting,
                                         PUSB_INTERFACE_DESCRIPTOR descriptor);
    BOOL(WINAPI* QueryPipe)(WINUSB_INTERFACE_HANDLE handle, UCHAR alternateSetting, UCHAR pipeIndex,
                            PWINUSB_PIPE_INFORMATION pipe);
    BOOL(WINAPI* SetCurrentAlternateSetting)(WINUSB_INTERFACE_HANDLE handle, UCHAR setting);
    BOOL(WINAPI* SetPipePolicy)(WINUSB_INTERFACE_HANDLE handle, UCHAR pipe, ULONG policy, ULONG size, PVOID value);
    BOOL(WINAPI* ReadPipe)(WINUSB_INTERFACE_HANDLE handle, UCHAR pipe, PUCHAR buffer, ULONG length,
                           PULONG transferred, LPOVERLAPPED overlapped);
    BOOL(WINAPI* WritePipe)(WINUSB_INTERFACE_HANDLE handle, UCHAR pipe, PUCHAR buffer, ULONG length,
                            PULONG transferred, LPOVERLAPPED overlapped);
    BOOL(WINAPI* ResetPipe)(WINUSB_INTERFACE_HANDLE handle, UCHAR pipe);
};

// The system's functions.
const WinUsbApi& SystemWinUsbApi();

// The device interface the INF registers for a scanner bound to WinUSB
// ({5d3b6a1e-8c2f-4e61-9a47-2f0c1b7d9e35}); the port looks for devices by it.
inline constexpr GUID kScannerInterfaceGuid = {
    0x5d3b6a1e, 0x8c2f, 0x4e61, {0x9a, 0x47, 0x2f, 0x0c, 0x1b, 0x7d, 0x9e, 0x35}};

}  // namespace tessport_winusb

// For tests, exported by tessport.dll: the port calls WinUSB and SetupAPI through `table` (a
// tessport_winusb::WinUsbApi), or through the system's functions again when it is null. An open
// port is closed first.
extern "C" TESSPORT_API void TESSPORT_CALL TessportWinUsbUseApi(const void* table);
typedef void(TESSPORT_CALL* TessportWinUsbUseApiFunction)(const void* table);
