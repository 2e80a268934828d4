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

// Icons
#define IDI_TALLOMAT 101
#define IDI_BUTTON 214

// Skin chooser
#define IDD_SKINS 101
#define IDC_SKIN_FILES 1459
#define IDC_SKIN_NAME 1460
#define IDC_SKIN_AUTHOR 1461
#define IDC_SKIN_COPYRIGHT 1462
#define IDC_SKIN_DESCRIPTION 1463

// About box
#define IDD_ABOUT 103
#define IDC_ABOUT_VERSION 1026
#define IDC_ABOUT_ICON 1049
#define IDC_ABOUT_LINK 1440

// Hardware buttons dialog
#define IDD_HARDWARE_BUTTONS 213
#define IDC_BUTTON_DEFAULTS 1474
#define IDC_BUTTON_LIST 1475
#define IDC_BUTTON_COUNTER 1476
#define IDS_APP_NAME 1
#define IDS_ONE_BUTTON_PER_COUNTER 304
#define IDS_BUTTON_COLUMN 40030
#define IDS_ASSIGNMENT_COLUMN 40031
#define IDS_SYSTEM 40032
