// Identifiers of the scan dialog's resources (shared by the resource script and the code).
#pragma once

#define IDD_SCAN_DIALOG 200

#define IDC_PREVIEW 1001
#define IDC_MODE 1002
#define IDC_RESOLUTION 1003
#define IDC_RESOLUTION_SPIN 1004
#define IDC_SOURCE 1005
#define IDC_AREA_LEFT 1006
#define IDC_AREA_TOP 1007
#define IDC_AREA_WIDTH 1008
#define IDC_AREA_HEIGHT 1009
#define IDC_BRIGHTNESS 1010
#define IDC_BRIGHTNESS_VALUE 1011
#define IDC_PREVIEW_BUTTON 1012
#define IDC_STATUS 1013

// Mode names in the order of ScanMode, source names in the order of ScanSource.
#define IDS_MODE_FIRST 300
#define IDS_SOURCE_FIRST 320
#define IDS_OK 340
#define IDS_PREVIEW_FAILED 341
#define IDS_NO_FEEDER_PREVIEW 342

// The preview control's window class, named in the dialog template.
#define SCAN_PREVIEW_CLASS "TarnwickScanPreview"
