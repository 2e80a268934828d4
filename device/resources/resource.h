// Resource and command numbers of Tallomat.
#pragma once

// Accelerators, menus and menu-bar data
#define IDR_ACCELERATORS 3
#define IDR_MAIN_MENU 102
#define IDR_COUNTER_MENU 104
#define IDR_LOCKED_COUNTER_MENU 105
#define IDR_COUNTER_EDIT_MENU 219

// Dialogs
#define IDD_COUNTER_EDIT 207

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
#define IDM_TOOLS 40036
#define IDM_DELETE_COUNTER 40039
#define IDM_UNDO 40042

// Commands of the pane context menus
#define IDM_PROPERTIES 40017
#define IDM_LOCK 40019
#define IDM_RESET 40020
#define IDM_UNLOCK 40021
#define IDM_COPY 40022
#define IDM_DELETE 40041
#define IDM_HISTORY 40050

// Commands of the Options popup and the main window
#define IDM_PASTE 40051
#define IDM_COPY_HISTORY 40052

// Icons
#define IDI_MAIN_SMALL 200  // asked for by the main window; the resources hold none

// Strings
#define IDS_APP_TITLE 1
#define IDS_OPTIONS 104
#define IDS_NAME_IN_USE 302
#define IDS_ENTER_NAME 303
// A change that the counters file did not take
#define IDS_COUNT_NOT_SAVED 310
#define IDS_CHANGES_NOT_SAVED 311
#define IDS_COUNTER_NOT_ADDED 312
#define IDS_BUTTONS_NOT_SAVED 313
#define IDS_NOTHING_UNDONE 314
#define IDS_RESET_OUT_OF_RANGE 315
#define IDS_STORE_UNREADABLE 316
#define IDS_STORE_KEPT_AS 317
#define IDS_STORE_IN_USE 318
#define IDS_NEW 40006
// Slot list entries: Not Shown, then the six positions.
#define IDS_SLOT_NOT_SHOWN 40020
#define IDS_SLOT_FIRST 40021
#define IDS_SLOT_SECOND 40022
#define IDS_SLOT_THIRD 40023
#define IDS_SLOT_FOURTH 40024
#define IDS_SLOT_FIFTH 40025
#define IDS_SLOT_SIXTH 40026
// Column headers of the counter list (numbers shared with the List and Operate commands).
#define IDS_LIST_NAME 40033
#define IDS_LIST_VALUE 40034
#define IDS_TOOLS 40038

// Counter properties dialog
#define IDC_COUNTER_NAME 1441
#define IDC_RESET_VALUE 1442
#define IDC_SOUND_ON 1446
#define IDC_LOCKED 1447
#define IDC_SHOW_NAME 1448
#define IDC_SLOT 1449
#define IDC_SOUND 1450
#define IDC_ACTION_UP 1456
#define IDC_ACTION_DOWN 1457
#define IDC_PICTURE_LEFT 1468
#define IDC_PICTURE_CENTRE 1469
#define IDC_PICTURE_RIGHT 1470
#define IDC_PICTURE_NEXT 1474
#define IDC_PICTURE_PREVIOUS 1475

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
#define IDS_ONE_BUTTON_PER_COUNTER 304
#define IDS_BUTTON_COLUMN 40030
#define IDS_ASSIGNMENT_COLUMN 40031
#define IDS_SYSTEM 40032

// Counter history dialog
#define IDD_COUNTER_HISTORY 221
#define IDC_HISTORY_CHART 1482
#define IDC_HISTORY_LIST 1483
#define IDC_HISTORY_COPY 1484
#define IDC_HISTORY_CLEAR 1485
