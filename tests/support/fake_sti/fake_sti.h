#pragma once

// A stand-in for the Still Image service (sti.dll) for the Wine tests: one scanner whose answer to
// the raw ESC 'f' exchange is chosen by the test, and a log of what its caller did.

#include <windows.h>

enum FakeStiMode : DWORD {
    kFakeStiAdf = 0,       // extended status with the ADF bit
    kFakeStiTpu = 1,       // with the transparency unit bit
    kFakeStiNoOption = 2,  // neither bit
    kFakeStiNoStx = 3,     // the reply starts with NAK instead of STX
    kFakeStiOverlong = 4,  // the header announces 200 data bytes
    kFakeStiNoDevice = 5,  // CreateDevice fails
    kFakeStiBoth = 6,      // both bits
};

struct FakeStiLog {
    DWORD instancesCreated;
    DWORD instancesReleased;
    DWORD lastVersion;
    DWORD devicesCreated;
    DWORD devicesReleased;
    DWORD lastCreateMode;
    WCHAR lastDeviceName[64];
    DWORD locks;
    DWORD lastLockTimeout;
    DWORD unlocks;
    DWORD resets;
    DWORD bytesWritten;
    BYTE written[8];
    DWORD reads;
    DWORD largestReadRequest;
};

using FakeStiConfigureFunction = void(WINAPI*)(DWORD mode);
using FakeStiReadLogFunction = void(WINAPI*)(FakeStiLog* log);
