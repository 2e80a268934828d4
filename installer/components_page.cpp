/*
 * Builds the component page from the description's records. Each row pairs a check box with a size
 * label, and rows past the component count are hidden. Each record's selected flag follows its
 * box, so the total and the later install steps read the user's choice from the records.
 */
#include "components_page.h"

#include "resource.h"
#include "text_format.h"

const char kNoComponentSelected[] = "You must select at least one component";

namespace {

constexpr int kSizeTextSize = 32;

// Rows step by two ids in each series: row 2 uses IDC_COMPONENT_CHECK + 4 and IDC_COMPONENT_SIZE +
// 4.
int CheckBoxOf(int row) { return IDC_COMPONENT_CHECK + 2 * row; }
int SizeLabelOf(int row) { return IDC_COMPONENT_SIZE + 2 * row; }

void SetKilobytes(HWND dialog, int control, long long bytes) {
    char text[kSizeTextSize];
    FormatKilobytes(text, sizeof(text), bytes);
    SetDlgItemTextA(dialog, control, text);
}

}  // namespace

ComponentsPage::ComponentsPage(ComponentRecord* components, int count)
    : WizardPage(IDD_COMPONENTS), components_(components), count_(count) {}

INT_PTR ComponentsPage::OnInitDialog(HWND window) {
    INT_PTR result = WizardPage::OnInitDialog(window);
    for (int row = 0; row < kMaxComponents; ++row) {
        if (row < count_) {
            ComponentRecord& component = components_[row];
            SetDlgItemTextA(window, CheckBoxOf(row), component.displayName);
            // Every open checks all boxes again and marks each record selected, so an earlier
            // choice is not kept.
            CheckDlgButton(window, CheckBoxOf(row), BST_CHECKED);
            component.selected = TRUE;
            SetKilobytes(window, SizeLabelOf(row), component.numBytes);
        } else {
            ShowWindow(GetDlgItem(window, CheckBoxOf(row)), SW_HIDE);
            ShowWindow(GetDlgItem(window, SizeLabelOf(row)), SW_HIDE);
        }
    }
    ShowTotal();
    return result;
}

// The total over the selected components, summed wide so that ten large sizes cannot overflow.
void ComponentsPage::ShowTotal() {
    long long total = 0;
    for (int row = 0; row < count_; ++row) {
        if (components_[row].selected) total += components_[row].numBytes;
    }
    SetKilobytes(window_, IDC_COMPONENT_TOTAL, total);
}

INT_PTR ComponentsPage::OnCommand(HWND control, WORD command, WORD code) {
    for (int row = 0; row < count_; ++row) {
        if (command == CheckBoxOf(row)) {
            // Only clicks on a listed row's box are handled here; the record follows the box at
            // once, so the total stays current.
            components_[row].selected = IsDlgButtonChecked(window_, command) == BST_CHECKED;
            ShowTotal();
            return TRUE;
        }
    }
    return WizardPage::OnCommand(control, command, code);
}

void ComponentsPage::OnOK() {
    bool anySelected = false;
    for (int row = 0; row < count_; ++row) {
        // The boxes are read again before the check so the records match the screen when the page
        // is left; an empty choice keeps the page open.
        components_[row].selected = IsDlgButtonChecked(window_, CheckBoxOf(row)) == BST_CHECKED;
        anySelected = anySelected || components_[row].selected;
    }
    if (!anySelected) {
        MessageBoxA(window_, kNoComponentSelected, nullptr, MB_OK);
        return;
    }
    WizardPage::OnOK();
}
