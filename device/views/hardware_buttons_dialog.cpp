/*
 * Lists the device's hardware buttons from the shell's key table and lets the user bind each one
 * to a shown counter or to "System". Each list row carries the button's key code in its item data,
 * and rowEntries holds, row for row, the index of the chosen counter box entry. Entry 0 is
 * "System" and entry k is counters[k - 1]. The list must be built before the counter choices,
 * because bindings already stored are matched to rows by key code. At OK, every shown counter's
 * hardwareKey is rebuilt from the rows and all of them are written.
 */
#include "views/hardware_buttons_dialog.h"

#include <commctrl.h>
#include <shellapi.h>
#include <strsafe.h>

#include "resource.h"
#include "shell/save_failure.h"

namespace {
const int kButtonColumnWidth = 75;
const int kAssignmentColumnWidth = 145;
const int kSubkeyNameChars = 260;
const DWORD kValueBytes = 520;
const int kValueChars = kValueBytes / sizeof(WCHAR) + 1;  // with a terminator after a full value
const int kStringChars = 64;
const int kImageListSize = 5;
const int kImageListGrowth = 1;
// Keeps the parsed icon number within 16-bit resource numbers and stops the running total from
// overflowing.
const int kLargestIconNumber = 0xFFFF;

// A string resource of the dialog's module.
void LoadText(HINSTANCE instance, UINT id, LPWSTR text) {
    // A missing string leaves an empty text rather than whatever the buffer held before.
    if (!LoadStringW(instance, id, text, kStringChars)) text[0] = L'\0';
}

// Reads a string value of at most kValueBytes into value (kValueChars); the registry's result, or
// ERROR_INVALID_DATA when the value is not a string.
LONG ReadStringValue(HKEY key, LPCWSTR name, LPWSTR value) {
    DWORD type = 0;
    // The registry may fill 520 bytes, and the buffer holds 261 WCHARs, so a full value's
    // terminator lands at index 260 and still fits.
    DWORD size = kValueBytes;
    LONG result =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    if (result != ERROR_SUCCESS) return result;
    // Only REG_SZ is accepted; any other type, expanded strings included, counts as not a string.
    if (type != REG_SZ) return ERROR_INVALID_DATA;
    value[size / sizeof(WCHAR)] = L'\0';
    return ERROR_SUCCESS;
}

bool IsHexDigit(WCHAR c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}
}  // namespace

const WCHAR kButtonKeyTable[] = L"Software\\Microsoft\\Shell\\Keys";

HICON ButtonIcon(LPCWSTR iconValue) {
    WCHAR file[kValueChars];
    // A value longer than the local buffer yields no icon rather than a cut-off file name.
    if (FAILED(StringCchCopyW(file, ARRAYSIZE(file), iconValue))) return nullptr;
    WCHAR* comma = wcschr(file, L',');
    if (!comma) return nullptr;
    *comma = L'\0';
    const WCHAR* digit = comma + 1;
    while (*digit && (*digit < L'0' || *digit > L'9')) ++digit;
    if (!*digit) return nullptr;
    int number = 0;
    for (; *digit >= L'0' && *digit <= L'9'; ++digit) {
        number = number * 10 + (*digit - L'0');
        if (number > kLargestIconNumber) return nullptr;
    }
    // A negative index names an icon by its resource number.
    HICON icon = nullptr;
    // Only the small icon is requested; zero extracted icons means no icon.
    if (ExtractIconExW(file, -number, nullptr, &icon, 1) == 0) return nullptr;
    return icon;
}

BYTE ButtonKeyCode(LPCWSTR name) {
    // The name must start with "40" and have at least one more character; only the characters
    // after "40" are parsed as hex.
    if (name[0] != L'4' || name[1] != L'0' || name[2] == L'\0') return 0;
    unsigned code = 0;
    for (const WCHAR* p = name + 2; *p; ++p) {
        if (!IsHexDigit(*p)) return 0;
        unsigned digit = *p <= L'9' ? *p - L'0' : (*p | 0x20) - L'a' + 10;
        // Only the low byte is kept at each step, so "40C1" gives 0xC1 and "40123" gives 0x23.
        code = ((code << 4) | digit) & 0xFF;
    }
    return static_cast<BYTE>(code);
}

HardwareButtonsDialog::HardwareButtonsDialog() : DialogBase(IDD_HARDWARE_BUTTONS) {
    isInputDialog = FALSE;
}

INT_PTR HardwareButtonsDialog::OnInitDialog(HWND hwnd, LPARAM param) {
    if (!DialogBase::OnInitDialog(hwnd, param)) return FALSE;
    buttonList = GetDlgItem(window, IDC_BUTTON_LIST);
    counterBox = GetDlgItem(window, IDC_BUTTON_COUNTER);
    if (!SetUpButtonList()) return FALSE;
    return FillCounterChoices();
}

bool HardwareButtonsDialog::SetUpButtonList() {
    SetFocus(buttonList);

    WCHAR text[kStringChars];
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.pszText = text;
    LoadText(instance, IDS_BUTTON_COLUMN, text);
    column.cx = kButtonColumnWidth;
    column.iSubItem = 0;
    SendMessageW(buttonList, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    LoadText(instance, IDS_ASSIGNMENT_COLUMN, text);
    column.cx = kAssignmentColumnWidth;
    column.iSubItem = 1;
    SendMessageW(buttonList, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    SendMessageW(buttonList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);

    // The image list uses the system small-icon size, matching the small icons ButtonIcon
    // extracts.
    int iconSize = GetSystemMetrics(SM_CXSMICON);
    HIMAGELIST images =
        ImageList_Create(iconSize, iconSize, ILC_COLOR, kImageListSize, kImageListGrowth);
    if (!images) return false;
    // The list owns the image list (no LVS_SHAREIMAGELISTS) and destroys it with itself.
    SendMessageW(buttonList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    HICON defaultIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_BUTTON));
    if (!defaultIcon) return false;
    // The shared default icon is appended first, and rows whose own icon cannot be loaded or added
    // use it.
    int defaultImage = ImageList_ReplaceIcon(images, -1, defaultIcon);

    HKEY table;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kButtonKeyTable, 0, KEY_READ, &table) != ERROR_SUCCESS)
        return false;
    WCHAR system[kStringChars];
    LoadText(instance, IDS_SYSTEM, system);
    LONG result = ERROR_SUCCESS;
    // The loop ends at the first error. Only ERROR_NO_MORE_ITEMS counts as a full listing, so an
    // empty table gives true with no rows.
    for (DWORD index = 0; result == ERROR_SUCCESS; ++index) {
        WCHAR subkeyName[kSubkeyNameChars];
        DWORD nameChars = kSubkeyNameChars;
        result =
            RegEnumKeyExW(table, index, subkeyName, &nameChars, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS) break;
        HKEY button;
        result = RegOpenKeyExW(table, subkeyName, 0, KEY_READ, &button);
        if (result != ERROR_SUCCESS) break;
        WCHAR name[kValueChars];
        WCHAR icon[kValueChars];
        // A button whose "Name" or "Icon" is not a string is left out; the listing goes on.
        result = ReadStringValue(button, L"Name", name);
        // Any other read failure, an absent value included, ends the listing, and the method then
        // returns false.
        if (result == ERROR_SUCCESS) result = ReadStringValue(button, L"Icon", icon);
        bool listed = result == ERROR_SUCCESS;
        if (result == ERROR_INVALID_DATA) result = ERROR_SUCCESS;
        RegCloseKey(button);
        if (result != ERROR_SUCCESS) break;
        BYTE code = ButtonKeyCode(subkeyName);
        // A subkey without a key code names no button that a counter could be bound to.
        if (!listed || code == 0) continue;

        int image = defaultImage;
        if (HICON own = ButtonIcon(icon)) {
            // The image list keeps its own copy of the icon, so the extracted one is destroyed
            // straight away.
            int added = ImageList_ReplaceIcon(images, -1, own);
            DestroyIcon(own);
            if (added >= 0) image = added;
        }
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        // Asking for the row after the last appends it. The index the list returns is used for
        // rowEntries, so both stay in step.
        item.iItem = RowCount();
        item.pszText = name;
        item.iImage = image;
        item.lParam = code;
        int row = static_cast<int>(
            SendMessageW(buttonList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (row < 0) continue;
        // A new row starts bound to entry 0, "System".
        rowEntries.insert(rowEntries.begin() + row, 0);
        ListView_SetItemText(buttonList, row, 1, system);
    }
    RegCloseKey(table);
    return result == ERROR_NO_MORE_ITEMS;
}

bool HardwareButtonsDialog::FillCounterChoices() {
    WCHAR system[kStringChars];
    LoadText(instance, IDS_SYSTEM, system);
    SendMessageW(counterBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(system));

    DWORD shown = 0;
    CountShownCounters(&shown);
    // At most kShownSlots counters are read, the size of the counters and counterIds arrays.
    shownCount = shown < kShownSlots ? static_cast<int>(shown) : kShownSlots;
    bool allRead = true;
    for (int i = 0; i < shownCount; ++i) {
        if (ReadCounterAt(static_cast<WORD>(i), &counters[i], &counterIds[i]) != 0) {
            // The counters before it are offered and written; the rest are left alone.
            shownCount = i;
            allRead = false;
            break;
        }
        // Counters are added in order after "System", so counter i is box entry i + 1, which is
        // what rowEntries stores.
        SendMessageW(counterBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(counters[i].name));
        if (counters[i].hardwareKey != 0) {
            int row = FindButtonRow(counters[i].hardwareKey);
            // A stored key code with no listed button is ignored. When two counters hold the same
            // code, the later one is shown for that row.
            if (row >= 0) AssignRow(row, i + 1);
        }
    }

    // Selecting the first row raises LVN_ITEMCHANGED, so OnNotify sets the counter box to that
    // row's entry.
    ListView_SetItemState(buttonList, 0, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    return allRead;
}

// A linear search of the rows' item data. It gives -1 when no row has the code, which is always so
// for code 0, since such subkeys are never listed.
int HardwareButtonsDialog::FindButtonRow(BYTE code) {
    int rows = RowCount();
    for (int row = 0; row < rows; ++row) {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (SendMessageW(buttonList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) &&
            item.lParam == code)
            return row;
    }
    return -1;
}

int HardwareButtonsDialog::SelectedRow() {
    // Searching from -1 starts at the first row. The result is -1 when nothing is selected, which
    // AssignRow and OnNotify ignore.
    return static_cast<int>(SendMessageW(buttonList, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
}

int HardwareButtonsDialog::RowCount() {
    return static_cast<int>(SendMessageW(buttonList, LVM_GETITEMCOUNT, 0, 0));
}

void HardwareButtonsDialog::AssignRow(int row, int entry) {
    // Rows outside rowEntries, including -1 for no selection, change nothing.
    if (row < 0 || row >= static_cast<int>(rowEntries.size())) return;
    WCHAR text[kCounterNameLength] = L"";
    if (entry == 0)
        LoadText(instance, IDS_SYSTEM, text);
    else
        StringCchCopyW(text, kCounterNameLength, counters[entry - 1].name);
    rowEntries[row] = entry;
    ListView_SetItemText(buttonList, row, 1, text);
}

LRESULT HardwareButtonsDialog::OnNotify(NMHDR* header) {
    if (header->idFrom != IDC_BUTTON_LIST || header->code != LVN_ITEMCHANGED)
        return DialogBase::OnNotify(header);
    int row = SelectedRow();
    // Item changes that leave no row selected, such as a deselection, leave the counter box as it
    // is.
    if (row < 0 || row >= static_cast<int>(rowEntries.size())) return 0;
    SendMessageW(counterBox, CB_SETCURSEL, rowEntries[row], 0);
    return 0;
}

BOOL HardwareButtonsDialog::OnCommand(HWND control, WORD id, WORD code) {
    switch (id) {
    case IDC_BUTTON_DEFAULTS:
        // Only the shown bindings change here. Nothing is written until OK.
        for (int row = 0; row < static_cast<int>(rowEntries.size()); ++row) AssignRow(row, 0);
        return TRUE;
    case IDC_BUTTON_COUNTER:
        if (code == CBN_SELENDOK) {
            LRESULT entry = SendMessageW(counterBox, CB_GETCURSEL, 0, 0);
            // CB_ERR (-1) and any index past the read counters are ignored.
            if (entry >= 0 && entry <= shownCount)
                AssignRow(SelectedRow(), static_cast<int>(entry));
        } else if (code == CBN_SETFOCUS && !comboFocusSeen) {
            // The dialog opens on the button list: the first focus that reaches the box goes
            // back to it.
            SetFocus(buttonList);
            comboFocusSeen = TRUE;
        }
        return TRUE;
    default:
        return DialogBase::OnCommand(control, id, code);
    }
}

void HardwareButtonsDialog::OnOK() {
    int uses[kShownSlots] = {};
    // Counts how many rows name each counter. Rows bound to "System" (entry 0) are not counted.
    for (int entry : rowEntries)
        if (entry > 0) ++uses[entry - 1];
    for (int k = 0; k < shownCount; ++k) {
        if (uses[k] >= 2) {
            WCHAR caption[kStringChars];
            WCHAR text[kStringChars * 2];
            LoadText(instance, IDS_APP_TITLE, caption);
            if (!LoadStringW(instance, IDS_ONE_BUTTON_PER_COUNTER, text, ARRAYSIZE(text)))
                text[0] = L'\0';
            MessageBoxW(window, text, caption, MB_OK);
            return;
        }
    }

    // Every shown counter loses its key first, so a counter no row names ends up with 0.
    for (int k = 0; k < shownCount; ++k) counters[k].hardwareKey = 0;
    for (int row = 0; row < static_cast<int>(rowEntries.size()); ++row) {
        int entry = rowEntries[row];
        if (entry <= 0) continue;
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        if (SendMessageW(buttonList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
            counters[entry - 1].hardwareKey = static_cast<BYTE>(item.lParam);
    }
    // A write that fails keeps the dialog open with the bindings as chosen, for OK again.
    DWORD error = 0;
    for (int k = 0; k < shownCount; ++k) {
        DWORD result = WriteCounterKey(counterIds[k], counters[k]);
        // Every counter is written even after a failure, and the first error is the one reported.
        if (error == 0) error = result;
    }
    if (error != 0) {
        TellButtonsNotSaved(window);
        return;
    }
    DialogBase::OnOK();
}
