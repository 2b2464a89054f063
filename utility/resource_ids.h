/* Resource and control identifiers of Ostrel, shared by ostrel.rc and the C++ sources. Plain C
   preprocessor definitions only: the resource compiler reads this file too. */
#ifndef OSTREL_RESOURCE_IDS_H
#define OSTREL_RESOURCE_IDS_H

#define IDB_FACE_NORMAL 101
#define IDB_FACE_PRESSED 102
#define IDB_FACE_FOCUSED 104

#define IDD_UTILITY_PAGE 107
#define IDD_CALIBRATION 108

#define IDS_INTERFACE_SCSI 1
#define IDS_INTERFACE_USB 2
#define IDS_UNIDENTIFIED 3
#define IDS_OPTION_NONE 4
#define IDS_OPTION_ADF 5
#define IDS_OPTION_TPU 6
#define IDS_BREVANT_KEY 7
#define IDS_NOT_CONNECTED 8
#define IDS_SCREEN_TEXT 10
#define IDS_INTERFACE_1394 11
#define IDS_HALVANE_KEY 12
#define IDS_HALVANE_PROGRAM 13

#define IDC_CALIBRATE_BUTTON 1002
#define IDC_BREVANT_DEFAULT 1006
#define IDC_INTERFACE_TEXT 1008
#define IDC_OPTION_TEXT 1010
#define IDC_HALVANE_DEFAULT 1011

#define IDC_STRIPE_AREA 3010
#define IDC_GAMMA_SCROLL 3013
#define IDC_GAMMA_VALUE 3014

#endif
