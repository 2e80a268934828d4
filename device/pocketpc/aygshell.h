// Pocket PC shell calls and records that the desktop headers lack: menu bar, dialog
// initialisation, activation and soft input panel (SIP) handling.
#pragma once

#include <windows.h>

#ifndef WM_HIBERNATE
#define WM_HIBERNATE 0x03FF
#endif
#define SPI_SETSIPINFO 224
#define SPI_GETSIPINFO 225

enum SIPSTATE {
    SIP_UP = 0,
    SIP_DOWN = 1,
    SIP_FORCEDOWN = 2,
    SIP_UNCHANGED = 3,
    SIP_INPUTDIALOG = 4
};

struct SIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop;
    RECT rcSipRect;
    DWORD dwImDataSize;
    void* pvImData;
};

struct SHACTIVATEINFO {
    DWORD cbSize;
    HWND hwndLastFocus;
    UINT fSipUp : 1;
    UINT fSipOnDeactivation : 1;
    UINT fActive : 1;
    UINT fReserved : 29;
};

#define SHA_INPUTDIALOG 0x00000001

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
};

// SHMENUBARINFO without its background colour, the size that the program hands over.
#define SHMENUBARINFO_NOCOLOR_SIZE offsetof(SHMENUBARINFO, clrBk)

#define SHCMBF_EMPTYBAR 0x0001
#define SHCMBF_HIDDEN 0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK 0x0008
#define SHCMBF_HMENU 0x0010

#define SHCMBM_GETSUBMENU (WM_USER + 401)
#define SHCMBM_GETMENU (WM_USER + 402)

// The menu-bar button image that means "text only".
#ifndef I_IMAGENONE
#define I_IMAGENONE (-2)
#endif

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};

#define SHIDIM_FLAGS 0x0001
#define SHIDIF_DONEBUTTON 0x0001
#define SHIDIF_SIZEDLG 0x0002
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004
#define SHIDIF_SIPDOWN 0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010

// Height of the menu bar, which the main window leaves free at the bottom of the screen.
#define MENU_BAR_HEIGHT 26

BOOL SHCreateMenuBar(SHMENUBARINFO* info);
BOOL SHInitDialog(SHINITDLGINFO* info);
BOOL SHHandleWMActivate(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info,
                        DWORD flags);
BOOL SHHandleWMSettingChange(HWND window, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);
BOOL SHSipPreference(HWND window, SIPSTATE state);
BOOL SHSipInfo(UINT action, UINT param, void* info, UINT winIni);
BOOL SHInputDialog(HWND window, UINT message, WPARAM wParam);

// Brings a window to the front together with the windows it owns. The handheld asks for the
// owned windows by setting bit 0 of the handle; the desktop rejects such a handle, and keeps
// owned windows above their owner anyway, so it takes the plain handle.
BOOL SetForegroundWithPopups(HWND window);

// Tap-and-hold recognition.
struct SHRGINFO {
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown;  // client coordinates of hwndClient
    DWORD dwFlags;
};

#define SHRG_RETURNCMD 0x00000001
#define SHRG_NOTIFYPARENT 0x00000002
#define SHRG_LONGDELAY 0x00000008
#define SHRG_NOANIMATION 0x00000010

// What SHRecognizeGesture gives for a tap-and-hold with SHRG_RETURNCMD.
#define GN_CONTEXTMENU 1000

// Waits until the stylus is lifted (a tap, 0), leaves the press point (0), or stays down near it
// for the hold time (GN_CONTEXTMENU). Mouse messages met meanwhile are used up.
DWORD SHRecognizeGesture(SHRGINFO* info);

// Key codes of the handheld's application buttons.
#define VK_APP1 0xC1
#define VK_APP2 0xC2
#define VK_APP3 0xC3
#define VK_APP4 0xC4
#define VK_APP5 0xC5
#define VK_APP6 0xC6

// Sends the key messages of the application button with key code `key` (0xC1 to 0xCF) to
// `window` (of this thread), or to the focus again when `window` is null.
BOOL SHSetAppKeyWndAssoc(BYTE key, HWND window);
