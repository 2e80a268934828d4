// The hardware buttons dialog: the device's buttons from the shell's key table, and the shown
// counter that each one counts, written to the counters at OK.
#pragma once

#include <windows.h>

#include <vector>

#include "counters/counter_store.h"
#include "shell/dialog_base.h"

// The shell's key table under HKEY_LOCAL_MACHINE: one subkey "40" + hex code per button.
extern const WCHAR kButtonKeyTable[];

// The small icon named by a key table's "Icon" value ("file,number" or "file,-number": icon
// resource number of file), or null. The caller destroys it.
HICON ButtonIcon(LPCWSTR iconValue);

// The key code of a key table's subkey name: the low byte of the hex number after "40"; 0 when
// the name is not of that form or names code 0.
BYTE ButtonKeyCode(LPCWSTR subkeyName);

class HardwareButtonsDialog : public DialogBase {
public:
    HardwareButtonsDialog();

    INT_PTR OnInitDialog(HWND window, LPARAM param) override;
    // Called for OK: refuses a counter chosen for two buttons, else writes every binding.
    void OnOK() override;
    BOOL OnCommand(HWND control, WORD id, WORD code) override;
    // Called when the button list changes: the counter box follows the selected row.
    LRESULT OnNotify(NMHDR* header) override;

    BOOL comboFocusSeen = FALSE;
    int shownCount = 0;
    CounterRecord counters[kShownSlots] = {};
    CEOID counterIds[kShownSlots] = {};

private:
    bool SetUpButtonList();
    bool FillCounterChoices();
    int FindButtonRow(BYTE code);
    int SelectedRow();
    int RowCount();
    // Shows counter box entry (0 "System", k the counter k - 1) in column 1 of row and keeps it.
    void AssignRow(int row, int entry);

    HWND buttonList = nullptr;
    HWND counterBox = nullptr;
    // The counter box entry that each row names. Rows are matched to counters by this, not by the
    // name shown, so that counters whose names differ only in case, or a counter named like
    // "System", are bound as chosen.
    std::vector<int> rowEntries;
};
