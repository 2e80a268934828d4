// The counter properties dialog: name, slot, action, sound, lock, reset value and picture of one
// counter, edited in the caller's record and written whole on OK.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "counters/counter_store.h"
#include "shell/dialog_base.h"

class UndoRecord;

class CounterPropertiesDialog : public DialogBase {
public:
    // isNew: the counter was just added, and Cancel deletes it.
    CounterPropertiesDialog(CounterRecord* counter, CEOID counterId, BOOL isNew);
    ~CounterPropertiesDialog() override;

    INT_PTR OnInitDialog(HWND window, LPARAM param) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(HWND control, WORD id, WORD code) override;
    void OnDrawItem(DRAWITEMSTRUCT* item) override;
    void OnMenuCommand(WORD command) override;

    BOOL isNew;
    CounterRecord* counter;
    CEOID counterId;
    int imageCount = 0;
    HBITMAP leftPicture = nullptr;
    HBITMAP centrePicture = nullptr;
    HBITMAP rightPicture = nullptr;
    int leftImage = 0;
    int selectedImage = 0;  // 1-based number of the chosen picture file, 0 for none
    int rightImage = 0;
    // Set when the user moved through the pictures: only then does OK store the centre one.
    bool imageChosen = false;
    // Where a deletion from the dialog's menu is recorded, so that it can be taken back; none
    // when null.
    UndoRecord* undo = nullptr;

private:
    void LoadImageChoices();
    // The name of picture file number (from 1); empty for 0.
    LPCWSTR ImageFileName(int number) const;
    void LoadBoxPicture(HBITMAP* picture, int number);
    void NextImage();
    void PreviousImage();
    void RepaintImageBoxes();
    void ShowAction();
    void FillSoundList();
    void FillSlotList();
    // Whether another counter, shown or not, already has the name.
    bool NameInUse(LPCWSTR name);
    // The reset value box as a number from -9999 to 9999 (an empty box is 0); false when it
    // holds anything else.
    bool ReadResetValue(SHORT* value);
    // The OK steps after the checks: the record from the controls, written whole; the caller's
    // record takes it only when the write succeeded. 0 or the write's error.
    DWORD SaveCounter(SHORT resetValue);

    WCHAR imagesFolder[MAX_PATH] = L"";
    // The picture files offered: the .jpg files of the images folder, then its .bmp files,
    // then its .gif files.
    std::vector<std::wstring> imageFiles;
};
