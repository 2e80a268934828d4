// Resource numbers of setup.exe.
#pragma once

// Icon and picture.
#define IDI_SETUP 102
#define IDB_SETUP_PICTURE 105

// Dialogs: the wizard's pages, the exit confirmation and the folder chooser's template.
#define IDD_WELCOME 104
#define IDD_COMPONENTS 107
#define IDD_LICENCE 10105
#define IDD_EXIT_CONFIRM 10300
#define IDD_DESTINATION 10302
#define IDD_CHOOSE_DIRECTORY 10306
#define IDD_FINISH 10307
#define IDD_INFO 10308

// Strings: the licence agreement, the disclaimer of warranty and the chooser's title.
#define IDS_LICENCE 1
#define IDS_DISCLAIMER 2
// The folder chooser's title (the system dialog would otherwise call itself "Save As").
#define IDS_CHOOSER_TITLE 3

// The Back button of every page; it ends a page with this value.
#define IDBACK 4

// Welcome page.
#define IDC_WELCOME_TEXT 1012
// Important Information page.
#define IDC_INFO_TEXT 1025
// Licence page.
#define IDC_LICENCE_HEADING 901
#define IDC_LICENCE_TEXT 1000
// Destination page.
#define IDC_DESTINATION_HEADING 1023
#define IDC_DESTINATION_CANCEL 1024
#define IDC_DESTINATION_PATH 1019
#define IDC_BROWSE 1014
// Components page: check box of row i is IDC_COMPONENT_CHECK + 2i, its size label
// IDC_COMPONENT_SIZE + 2i.
#define IDC_COMPONENT_CHECK 1010
#define IDC_COMPONENT_SIZE 1011
#define IDC_COMPONENT_TOTAL 1008
// Folder chooser: the Path box. Its other controls are the system's (dlgs.h).
#define IDC_CHOOSER_PATH 1022
