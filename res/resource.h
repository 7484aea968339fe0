// Identifiers of the Windows resources (ravel_tool.rc) and of the controls
// in its dialog templates; shared by the resource script and the C++ code.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_DRIVERCONFIG_DIALOG 102
#define IDD_INFO 104
#define IDR_MAINFRAME 128

// The about command appended to the main window's system menu.
#define IDM_ABOUTBOX 0x0010

// Main dialog.
#define IDC_FOLDER 1000
#define IDC_BROWSE 1001
#define IDC_IP_LIST 1003
#define IDC_SELECT_ALL 1004
#define IDC_MCU_TYPE 1006
#define IDC_SAVE_CONFIG 1035
#define IDC_CONFIG_FILE 1040
#define IDC_CONFIG_NOTE 1041
#define IDC_STATUS 1042

// About box.
#define IDC_HISTORY 1003

// Information dialog.
#define IDC_INFO_TEXT 1018
