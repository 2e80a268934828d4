// The Pocket PC menu bar on the desktop: a strip of buttons along the bottom of the screen,
// below the window that owns it. It reads the menu-bar data (RCDATA) and the menu it names;
// a drop-down button opens its popup of that menu, a plain button sends its command.
#include "pocketpc/aygshell.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "pocketpc/message_box.h"
#include "pocketpc/owner_state.h"

namespace {
// Class of the bar's popup window; each such window carries its MenuBar in GWLP_USERDATA.
const wchar_t kMenuBarClass[] = L"menu_worker";
const UINT kToolbarId = 1;

// One button as the bar needs it: its command, the index of its popup in the bar's menu, and
// whether it drops down.
struct MenuBarButton {
    WORD command;
    WORD subMenu;
    bool dropDown;
};

// Owned by the bar window: made in SHCreateMenuBar and deleted, with its menu, at WM_NCDESTROY.
struct MenuBar {
    HWND owner;
    HWND toolbar;
    HMENU menu;
    std::vector<MenuBarButton> buttons;
};

MenuBar* BarOf(HWND window) {
    return reinterpret_cast<MenuBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

const MenuBarButton* FindButton(const MenuBar* bar, WORD command) {
    for (const MenuBarButton& button : bar->buttons)
        if (button.command == command) return &button;
    return nullptr;
}

HMENU SubMenuOf(const MenuBar* bar, WORD command) {
    const MenuBarButton* button = FindButton(bar, command);
    // Null when the command is no button of the bar, the bar has no menu, or the index holds no
    // popup.
    return button && bar->menu ? GetSubMenu(bar->menu, button->subMenu) : nullptr;
}

// Opens a drop-down button's popup above the button; its commands go to the owner.
void OpenPopup(HWND window, MenuBar* bar, WORD command) {
    HMENU popup = SubMenuOf(bar, command);
    if (!popup) return;
    RECT button;
    // The button's rectangle is mapped to screen coordinates, so the popup's bottom-left sits at
    // the button's top-left, above the bar.
    LRESULT index = SendMessageW(bar->toolbar, TB_COMMANDTOINDEX, command, 0);
    SendMessageW(bar->toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&button));
    MapWindowPoints(bar->toolbar, nullptr, reinterpret_cast<POINT*>(&button), 2);
    // The button stays pressed while TrackPopupMenu runs, which returns only when the menu closes.
    SendMessageW(bar->toolbar, TB_PRESSBUTTON, command, TRUE);
    // TrackPopupMenu needs its owner in the foreground for the menu to close on a click elsewhere;
    // chosen commands reach the owner as WM_COMMAND.
    SetForegroundWindow(bar->owner);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_BOTTOMALIGN, button.left, button.top, 0, bar->owner,
                   nullptr);
    SendMessageW(bar->toolbar, TB_PRESSBUTTON, command, FALSE);
    (void)window;
}

LRESULT CALLBACK MenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MenuBar* bar = BarOf(window);
    switch (message) {
    case WM_COMMAND:
        // A plain button: its command goes to the owner as a menu command.
        if (bar && reinterpret_cast<HWND>(lParam) == bar->toolbar)
            SendMessageW(bar->owner, WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0),
                         reinterpret_cast<LPARAM>(window));
        return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (bar && header->code == static_cast<UINT>(TBN_DROPDOWN)) {
            OpenPopup(window, bar, static_cast<WORD>(reinterpret_cast<NMTOOLBARW*>(lParam)->iItem));
            return TBDDRET_DEFAULT;
        }
        return 0;
    }
    // lParam carries a button's command; the reply is that button's popup or null.
    case SHCMBM_GETSUBMENU:
        return bar ? reinterpret_cast<LRESULT>(SubMenuOf(bar, static_cast<WORD>(lParam))) : 0;
    case SHCMBM_GETMENU:
        return bar ? reinterpret_cast<LRESULT>(bar->menu) : 0;
    // Together with WS_EX_NOACTIVATE, this means clicking the bar leaves the owner active.
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCDESTROY:
        if (bar) {
            if (bar->menu) DestroyMenu(bar->menu);
            delete bar;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        }
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterMenuBarClass(HINSTANCE instance) {
    WNDCLASSW existing;
    if (GetClassInfoW(instance, kMenuBarClass, &existing)) return true;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = MenuBarProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kMenuBarClass;
    return RegisterClassW(&windowClass) != 0;
}

// Reads the menu-bar data: menu number, button count, then seven words per button.
bool LoadMenuBarData(HINSTANCE resources, UINT id, MenuBar* bar, std::vector<TBBUTTON>* tbButtons,
                     std::vector<std::wstring>* texts) {
    HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(id), RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(resources, found) : nullptr;
    if (!loaded) return false;
    const WORD* words = static_cast<const WORD*>(LockResource(loaded));
    DWORD wordCount = SizeofResource(resources, found) / sizeof(WORD);
    // Each button takes seven words after the two header words, so three buttons need 2 + 21 = 23
    // words; a shorter resource is refused before any word past its end is read.
    if (wordCount < 2 || wordCount < 2u + 7u * words[1]) return false;
    bar->menu = LoadMenuW(resources, MAKEINTRESOURCEW(words[0]));
    texts->resize(words[1]);
    for (WORD i = 0; i < words[1]; ++i) {
        // Per button: bitmap index, command, state, style and string id; the seventh word is the
        // popup's index in the menu.
        const WORD* entry = words + 2 + 7 * i;
        const wchar_t* text = nullptr;
        // With a buffer length of 0, LoadStringW returns a read-only pointer into the resource and
        // the string's length; that string is not null-terminated, so it is copied by length.
        int length = LoadStringW(resources, entry[4], reinterpret_cast<LPWSTR>(&text), 0);
        (*texts)[i].assign(text ? text : L"", text ? length : 0);
        // Only BTNS_DROPDOWN matters to the bar itself; the whole style goes to the toolbar.
        bar->buttons.push_back({entry[1], entry[6], (entry[3] & BTNS_DROPDOWN) != 0});
        TBBUTTON button = {};
        button.iBitmap = static_cast<SHORT>(entry[0]);
        button.idCommand = entry[1];
        button.fsState = static_cast<BYTE>(entry[2]);
        button.fsStyle = static_cast<BYTE>(entry[3]);
        tbButtons->push_back(button);
    }
    return true;
}
}  // namespace

// Fails for a null info, a size below SHMENUBARINFO_NOCOLOR_SIZE or a parent that is not a window;
// on success the bar window is returned in hwndMB.
BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    if (!info || info->cbSize < SHMENUBARINFO_NOCOLOR_SIZE || !IsWindow(info->hwndParent))
        return FALSE;
    FitMessageBoxes();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterMenuBarClass(instance)) return FALSE;

    auto* bar = new MenuBar{info->hwndParent, nullptr, nullptr, {}};
    std::vector<TBBUTTON> buttons;
    std::vector<std::wstring> texts;
    // SHCMBF_EMPTYBAR skips the resource and gives a bar with no buttons and no menu.
    if (!(info->dwFlags & SHCMBF_EMPTYBAR) &&
        !LoadMenuBarData(info->hInstRes, info->nToolBarId, bar, &buttons, &texts)) {
        delete bar;
        // A missing or short resource is reported as ERROR_RESOURCE_NAME_NOT_FOUND.
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }

    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    DWORD style = WS_POPUP | WS_CLIPCHILDREN | ((info->dwFlags & SHCMBF_HIDDEN) ? 0 : WS_VISIBLE);
    // The bar spans the work area's width and takes its bottom MENU_BAR_HEIGHT pixels, owned by
    // the parent.
    HWND window = CreateWindowExW(WS_EX_NOACTIVATE, kMenuBarClass, L"", style, work.left,
                                  work.bottom - MENU_BAR_HEIGHT, work.right - work.left,
                                  MENU_BAR_HEIGHT, info->hwndParent, nullptr, instance, nullptr);
    if (!window) {
        if (bar->menu) DestroyMenu(bar->menu);
        delete bar;
        return FALSE;
    }
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(bar));

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The toolbar fills the bar; the CCS_ styles stop it from sizing and placing itself.
    bar->toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                   WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST |
                                       CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN,
                                   0, 0, work.right - work.left, MENU_BAR_HEIGHT, window,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kToolbarId)),
                                   instance, nullptr);
    if (bar->toolbar) {
        SendMessageW(bar->toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        // A 0 x 0 bitmap size makes the buttons text only.
        SendMessageW(bar->toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
        SendMessageW(bar->toolbar, WM_SETFONT,
                     reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        // iString is set only after every text has been assigned, so the c_str pointers the
        // toolbar reads stay valid.
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i].iString = reinterpret_cast<INT_PTR>(texts[i].c_str());
        if (!buttons.empty())
            SendMessageW(bar->toolbar, TB_ADDBUTTONSW, buttons.size(),
                         reinterpret_cast<LPARAM>(buttons.data()));
    }
    FollowOwner(info->hwndParent, window);
    info->hwndMB = window;
    return TRUE;
}
