// The history of one counter, filling the screen: a bar chart of its changes per day over the
// last kHistoryDays days (today at the right), the latest changes newest first, and Copy (the
// history as CSV on the clipboard), Clear (asks first) and Done.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "counters/counter_history.h"
#include "shell/dialog_base.h"

const int kHistoryDays = 14;

// Changes per day of the entries: counts[kHistoryDays - 1] is today's; older or newer ones are
// not counted.
void CountChangesPerDay(const std::vector<HistoryEntry>& entries, DWORD now,
                        int counts[kHistoryDays]);

class CounterHistoryDialog : public DialogBase {
public:
    CounterHistoryDialog(CEOID counterId, const std::wstring& counterName);

    INT_PTR OnInitDialog(HWND window, LPARAM param) override;
    BOOL OnCommand(HWND control, WORD id, WORD code) override;
    // Called to paint the chart.
    void OnDrawItem(DRAWITEMSTRUCT* item) override;

    CEOID counterId;
    std::wstring counterName;
    std::vector<HistoryEntry> entries;  // oldest first
    DWORD now = 0;  // the chart's today, set at the start

private:
    void Fill();
    void Copy();
    void Clear();
};
