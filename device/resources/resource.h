// Resource and command numbers of Tallomat.
#pragma once

// Accelerators, menus and menu-bar data
#define IDR_ACCELERATORS 3
#define IDR_MAIN_MENU 102
#define IDR_COUNTER_MENU 104
#define IDR_LOCKED_COUNTER_MENU 105

// Commands
#define IDM_ABOUT 40003
#define IDM_NEW 40004
#define IDM_QUIT 40005
#define IDM_HARDWARE_BUTTONS 40014
#define IDM_SKINS 40026
#define IDM_LIST 40033
#define IDM_OPERATE 40034
#define IDM_OPTIONS 40035
#define IDM_COPY_ALL 40040

// Commands of the pane context menus
#define IDM_PROPERTIES 40017
#define IDM_LOCK 40019
#define IDM_RESET 40020
#define IDM_UNLOCK 40021
#define IDM_COPY 40022
#define IDM_DELETE 40041

// Icons
#define IDI_MAIN_SMALL 200  // asked for by the main window; the resources hold none

// Strings
#define IDS_OPTIONS 104
#define IDS_NEW 40006

// Controls shared by dialogs
#define IDC_DIALOG_TITLE 1481
