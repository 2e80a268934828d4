/*
 * Edits one CounterRecord held by the caller. OnInitDialog puts its fields into the controls, and
 * OnCommand writes the chosen sound and direction straight into the record. OnOK checks the name,
 * its uniqueness and the reset value, then SaveCounter builds a copy from the controls and writes
 * it; the record takes that copy only when the write succeeds. Pictures from the images folder are
 * browsed as a ring shown in three owner-drawn boxes whose bitmaps the dialog owns. Cancel removes
 * a counter that was just added, and deleting from the menu can leave an undo record.
 */
#include "views/counter_properties_dialog.h"

#include <strsafe.h>

#include "counters/undo_record.h"
#include "resource.h"
#include "shell/application.h"
#include "shell/folder_files.h"
#include "shell/save_failure.h"
#include "skins/counter_sound.h"
#include "skins/image_decoder.h"

namespace {

const int kSlotEntries = kShownSlots + 1;  // Not Shown and the six slots
const int kMessageLength = 128;
const int kResetValueChars = 16;
const int kLowestResetValue = -9999;
const int kHighestResetValue = 9999;

bool IsChecked(HWND dialog, int control) {
    return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}

// A message box with the program's caption and a text from the string table.
int ShowMessage(HWND owner, UINT textId, UINT buttons) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WCHAR caption[kMessageLength] = L"";
    WCHAR text[kMessageLength] = L"";
    LoadStringW(instance, IDS_APP_TITLE, caption, kMessageLength);
    LoadStringW(instance, textId, text, kMessageLength);
    return MessageBoxW(owner, text, caption, buttons);
}

// A filled triangle in black over the current pen.
void DrawTriangle(HDC dc, const POINT (&points)[3]) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, points, 3);
    SelectObject(dc, old);
}

// A framed rectangle over the item in white or light grey.
void DrawButtonFace(HDC dc, const RECT& r, int stockBrush) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(stockBrush));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, old);
}

void InvertInside(HDC dc, const RECT& r) {
    // DSTINVERT flips the pixels inside the one-pixel frame, so a pressed button shows its face
    // and triangle inverted.
    PatBlt(dc, r.left + 1, r.top + 1, r.right - r.left - 2, r.bottom - r.top - 2, DSTINVERT);
}

}  // namespace

CounterPropertiesDialog::CounterPropertiesDialog(CounterRecord* record, CEOID id, BOOL justAdded)
    : DialogBase(IDD_COUNTER_EDIT), isNew(justAdded), counter(record), counterId(id) {
    menuBarId = IDR_COUNTER_EDIT_MENU;
}

CounterPropertiesDialog::~CounterPropertiesDialog() {
    // The three box pictures belong to the dialog, so whichever are still held are freed here.
    for (HBITMAP picture : {leftPicture, centrePicture, rightPicture})
        if (picture) DeleteObject(picture);
}

INT_PTR CounterPropertiesDialog::OnInitDialog(HWND hwnd, LPARAM param) {
    INT_PTR result = DialogBase::OnInitDialog(hwnd, param);
    SetDlgItemTextW(window, IDC_COUNTER_NAME, counter->name);
    // The reset value is signed, so it is passed as UINT with bSigned TRUE to keep its minus sign.
    SetDlgItemInt(window, IDC_RESET_VALUE, static_cast<UINT>(counter->resetValue), TRUE);
    CheckRadioButton(window, IDC_ACTION_UP, IDC_ACTION_DOWN,
                     counter->action > 0 ? IDC_ACTION_UP : IDC_ACTION_DOWN);
    CheckDlgButton(window, IDC_SHOW_NAME, counter->showName ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, IDC_LOCKED, counter->locked ? BST_CHECKED : BST_UNCHECKED);
    FillSoundList();
    // Ticked only with a sound to play.
    bool soundChosen = SendDlgItemMessageW(window, IDC_SOUND, CB_GETCURSEL, 0, 0) != CB_ERR;
    CheckDlgButton(window, IDC_SOUND_ON,
                   counter->soundOn && soundChosen ? BST_CHECKED : BST_UNCHECKED);
    FillSlotList();
    LoadImageChoices();
    ShowAction();
    // A new counter is named first: the caret waits in the Name box.
    if (isNew) {
        SetFocus(GetDlgItem(window, IDC_COUNTER_NAME));
        // Returning FALSE after SetFocus keeps the dialog manager from moving focus to its default
        // control.
        return FALSE;
    }
    return result;
}

void CounterPropertiesDialog::FillSoundList() {
    WCHAR folder[MAX_PATH];
    if (!TheApplication() || !TheApplication()->GetSoundsFolder(folder)) return;
    for (const std::wstring& name : FilesInFolder(folder, L"*.wav"))
        SendDlgItemMessageW(window, IDC_SOUND, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(name.c_str()));
    // The list is sorted; the counter's sound is found by its exact name.
    int count = static_cast<int>(SendDlgItemMessageW(window, IDC_SOUND, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        WCHAR entry[kCounterFileLength];
        // Entries too long for the record's sound field are skipped, so they never match.
        if (SendDlgItemMessageW(window, IDC_SOUND, CB_GETLBTEXTLEN, i, 0) >= kCounterFileLength)
            continue;
        SendDlgItemMessageW(window, IDC_SOUND, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
        if (wcscmp(entry, counter->sound) == 0) {
            SendDlgItemMessageW(window, IDC_SOUND, CB_SETCURSEL, i, 0);
            break;
        }
    }
}

void CounterPropertiesDialog::FillSlotList() {
    DWORD shown = 0;
    CountShownCounters(&shown);
    // List entry 0 is Not Shown, so a shown position p is entry p + 1.
    int selected = counter->position + 1;
    // A counter that is not shown may take the slot after the shown ones.
    if (counter->position >= kShownSlots) {
        ++shown;
        selected = 0;
    }
    // Example: with three counters shown and this one at position 1, the entries are Not Shown and
    // slots 1 to 3, with entry 2 selected. If this counter is not shown, shown becomes 4, slot 4
    // is offered too, and entry 0 is selected. The count never exceeds kSlotEntries.
    int entries = shown + 1 < kSlotEntries ? static_cast<int>(shown) + 1 : kSlotEntries;
    for (int entry = 0; entry < entries; ++entry) {
        WCHAR text[kMessageLength] = L"";
        // The slot names are read as consecutive string ids starting at IDS_SLOT_NOT_SHOWN.
        LoadStringW(instance, IDS_SLOT_NOT_SHOWN + entry, text, kMessageLength);
        SendDlgItemMessageW(window, IDC_SLOT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendDlgItemMessageW(window, IDC_SLOT, CB_SETCURSEL, selected, 0);
}

void CounterPropertiesDialog::LoadImageChoices() {
    imageFiles.clear();
    selectedImage = 0;
    // Without a folder that fits, nothing is offered: nothing is listed relative to the
    // current folder.
    if (TheApplication() && TheApplication()->GetImagesFolder(imagesFolder)) {
        // JPEG files come first, then BMP and then GIF files.
        imageFiles = FilesInFolder(imagesFolder, L"*.jpg");
        for (LPCWSTR pattern : {L"*.bmp", L"*.gif"})
            for (const std::wstring& name : FilesInFolder(imagesFolder, pattern))
                imageFiles.push_back(name);
    }
    imageCount = static_cast<int>(imageFiles.size());
    // Image numbers run from 0, meaning no picture, to imageCount, with number n naming
    // imageFiles[n - 1]; a stored name that is not found leaves 0.
    for (int number = 1; number <= imageCount; ++number)
        if (imageFiles[number - 1] == counter->image) selectedImage = number;
    // The neighbours wrap round the imageCount + 1 numbers: with three files and none chosen, left
    // is 3 and right is 1.
    leftImage = selectedImage - 1 < 0 ? imageCount : selectedImage - 1;
    rightImage = selectedImage + 1 > imageCount ? 0 : selectedImage + 1;
    LoadBoxPicture(&leftPicture, leftImage);
    LoadBoxPicture(&centrePicture, selectedImage);
    LoadBoxPicture(&rightPicture, rightImage);
    RepaintImageBoxes();
}

LPCWSTR CounterPropertiesDialog::ImageFileName(int number) const {
    return number > 0 && number <= imageCount ? imageFiles[number - 1].c_str() : L"";
}

void CounterPropertiesDialog::LoadBoxPicture(HBITMAP* picture, int number) {
    if (*picture) DeleteObject(*picture);
    *picture = nullptr;
    WCHAR path[MAX_PATH];
    // Number 0 leaves the box empty, and so does a path longer than MAX_PATH.
    if (number != 0 &&
        SUCCEEDED(StringCchPrintfW(path, MAX_PATH, L"%s%s", imagesFolder, ImageFileName(number))))
        DecodeImageFile(window, path, picture);
}

void CounterPropertiesDialog::NextImage() {
    // Any step marks the image as chosen, so OK stores the centre file's name, or an empty name
    // for number 0, even after stepping back to where it began.
    imageChosen = true;
    leftImage = selectedImage;
    selectedImage = rightImage;
    rightImage = rightImage + 1 > imageCount ? 0 : rightImage + 1;
    // The pictures slide one box to the left, and only the new right one is decoded; the old left
    // bitmap is freed because nothing holds it any more.
    if (leftPicture) DeleteObject(leftPicture);
    leftPicture = centrePicture;
    centrePicture = rightPicture;
    rightPicture = nullptr;
    LoadBoxPicture(&rightPicture, rightImage);
    RepaintImageBoxes();
}

void CounterPropertiesDialog::PreviousImage() {
    imageChosen = true;
    rightImage = selectedImage;
    selectedImage = leftImage;
    leftImage = leftImage - 1 < 0 ? imageCount : leftImage - 1;
    // As in NextImage, but the pictures slide right and only the new left box is decoded.
    if (rightPicture) DeleteObject(rightPicture);
    rightPicture = centrePicture;
    centrePicture = leftPicture;
    leftPicture = nullptr;
    LoadBoxPicture(&leftPicture, leftImage);
    RepaintImageBoxes();
}

void CounterPropertiesDialog::RepaintImageBoxes() {
    for (int box : {IDC_PICTURE_LEFT, IDC_PICTURE_CENTRE, IDC_PICTURE_RIGHT})
        InvalidateRect(GetDlgItem(window, box), nullptr, TRUE);
}

void CounterPropertiesDialog::ShowAction() {
    bool up = counter->action > 0;
    // The pushed state makes the chosen direction draw as pressed; OnDrawItem sees it as
    // ODS_SELECTED.
    SendDlgItemMessageW(window, IDC_ACTION_UP, BM_SETSTATE, up, 0);
    SendDlgItemMessageW(window, IDC_ACTION_DOWN, BM_SETSTATE, !up, 0);
}

BOOL CounterPropertiesDialog::OnCommand(HWND control, WORD id, WORD code) {
    switch (id) {
    case IDC_SOUND:
        // Choosing a sound plays it, whether the Sound box is ticked or not.
        if (code == CBN_SELENDOK) {
            LRESULT entry = SendDlgItemMessageW(window, IDC_SOUND, CB_GETCURSEL, 0, 0);
            if (entry != CB_ERR && SendDlgItemMessageW(window, IDC_SOUND, CB_GETLBTEXTLEN, entry,
                                                       0) < kCounterFileLength) {
                // The name is written straight into the record; SaveCounter still reads the list
                // again.
                SendDlgItemMessageW(window, IDC_SOUND, CB_GETLBTEXT, entry,
                                    reinterpret_cast<LPARAM>(counter->sound));
                if (TheApplication()) PlayCounterSound(*TheApplication(), counter->sound);
            }
        }
        return TRUE;
    case IDC_ACTION_UP:
    case IDC_ACTION_DOWN:
        if (code == BN_CLICKED) {
            // Up is stored as 1 and Down as -1; SaveCounter keeps the value because its copy
            // starts from the record.
            counter->action = id == IDC_ACTION_UP ? 1 : -1;
            ShowAction();
        }
        return TRUE;
    case IDC_PICTURE_LEFT:
    case IDC_PICTURE_PREVIOUS:
        // Tapping a side picture steps the same way as the arrow beside it.
        if (code == BN_CLICKED) PreviousImage();
        return TRUE;
    case IDC_PICTURE_RIGHT:
    case IDC_PICTURE_NEXT:
        if (code == BN_CLICKED) NextImage();
        return TRUE;
    default:
        return DialogBase::OnCommand(control, id, code);
    }
}

void CounterPropertiesDialog::OnOK() {
    // The name box does not limit its input; the name is cut to its field, never inside a
    // surrogate pair.
    WCHAR name[MAX_PATH] = L"";
    GetDlgItemTextW(window, IDC_COUNTER_NAME, name, MAX_PATH);
    size_t length = wcsnlen(name, kCounterNameLength - 1);
    // When the cut falls just after a high surrogate, that half is dropped too, so the kept name
    // does not end in half a pair.
    if (length == kCounterNameLength - 1 && IS_HIGH_SURROGATE(name[length - 1])) --length;
    StringCchCopyNW(counter->name, kCounterNameLength, name, length);

    if (counter->name[0] == L'\0') {
        // OK on the prompt returns to the dialog so a name can be typed.
        if (ShowMessage(window, IDS_ENTER_NAME, MB_OKCANCEL) == IDOK) return;
        // Giving up the name gives up the dialog: a new counter goes as with Cancel, an
        // existing one stays as it is stored.
        OnCancel();
        return;
    }
    if (NameInUse(counter->name)) {
        ShowMessage(window, IDS_NAME_IN_USE, MB_OK);
        return;
    }
    SHORT resetValue = 0;
    // An empty box counts as 0; text that is not a whole number from -9999 to 9999 is refused and
    // the dialog stays open.
    if (!ReadResetValue(&resetValue)) {
        ShowMessage(window, IDS_RESET_OUT_OF_RANGE, MB_OK);
        return;
    }
    // A failed write leaves the dialog open, so the user can try again or cancel.
    if (SaveCounter(resetValue) != 0) {
        TellCounterNotSaved(window, counter->name);
        return;
    }
    EndDialog(window, IDOK);
}

bool CounterPropertiesDialog::ReadResetValue(SHORT* value) {
    WCHAR text[kResetValueChars] = L"";
    const int length = GetDlgItemTextW(window, IDC_RESET_VALUE, text, kResetValueChars);
    if (length == 0) {
        *value = 0;
        return true;
    }
    // Longer than the box's buffer: far out of range.
    if (length >= kResetValueChars - 1) return false;
    const WCHAR* p = text;
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+') ++p;
    if (*p == L'\0') return false;
    int number = 0;
    for (; *p; ++p) {
        if (*p < L'0' || *p > L'9') return false;
        number = number * 10 + (*p - L'0');
        // Stopping as soon as the number passes 9999 keeps it from overflowing on a long run of
        // digits. "+9999" gives 9999, "-10000" is refused here, and "-" or "12a" fail the checks
        // above.
        if (number > kHighestResetValue) return false;
    }
    if (negative) number = -number;
    if (number < kLowestResetValue) return false;
    *value = static_cast<SHORT>(number);
    return true;
}

bool CounterPropertiesDialog::NameInUse(LPCWSTR name) {
    DWORD records = 0;
    CountCounters(&records);
    for (DWORD i = 0; i < records; ++i) {
        CounterRecord other;
        CEOID otherId = 0;
        if (ReadCounterAt(static_cast<WORD>(i), &other, &otherId) != 0) break;
        // The counter's own record is skipped by its id, so keeping the same name is allowed. The
        // comparison is case-sensitive, and a record that cannot be read ends the search.
        if (otherId != counterId && wcscmp(other.name, name) == 0) return true;
    }
    return false;
}

DWORD CounterPropertiesDialog::SaveCounter(SHORT resetValue) {
    // The copy starts from the record, so the name, action and sound already set go with it; the
    // check boxes and the reset value come from the controls.
    CounterRecord edited = *counter;
    edited.showName = IsChecked(window, IDC_SHOW_NAME);
    edited.locked = IsChecked(window, IDC_LOCKED);
    edited.soundOn = IsChecked(window, IDC_SOUND_ON);
    edited.resetValue = resetValue;

    LRESULT sound = SendDlgItemMessageW(window, IDC_SOUND, CB_GETCURSEL, 0, 0);
    if (sound != CB_ERR &&
        SendDlgItemMessageW(window, IDC_SOUND, CB_GETLBTEXTLEN, sound, 0) < kCounterFileLength)
        SendDlgItemMessageW(window, IDC_SOUND, CB_GETLBTEXT, sound,
                            reinterpret_cast<LPARAM>(edited.sound));

    const WORD oldPosition = counter->position;
    BOOL renumber = FALSE;
    LRESULT slot = SendDlgItemMessageW(window, IDC_SLOT, CB_GETCURSEL, 0, 0);
    // Entry 0 hides the counter. Renumbering is asked for only when the position actually changes.
    if (slot == 0) {
        if (edited.position < kNotShownPosition) {
            edited.position = kNotShownPosition;
            renumber = TRUE;
        }
    } else if (slot > 0 && slot - 1 != edited.position) {
        edited.position = static_cast<WORD>(slot - 1);
        renumber = TRUE;
    }
    // A counter coming back into view gives up a button that a shown counter holds now.
    if (oldPosition >= kShownSlots && edited.position < kShownSlots &&
        KeyHeldByShownCounter(edited.hardwareKey, counterId))
        edited.hardwareKey = 0;

    if (imageChosen) StringCchCopyW(edited.image, kCounterFileLength, ImageFileName(selectedImage));
    DWORD error = WriteCounter(counterId, edited, oldPosition, renumber);
    // Only a successful write updates the caller's record; after a failure it keeps the values it
    // had before SaveCounter.
    if (error == 0) *counter = edited;
    return error;
}

void CounterPropertiesDialog::OnCancel() {
    // A counter added for this dialog is deleted, so giving up leaves no unnamed record behind.
    if (isNew) DeleteCounter(counterId);
    EndDialog(window, IDCANCEL);
}

void CounterPropertiesDialog::OnMenuCommand(WORD command) {
    if (command != IDM_DELETE_COUNTER) {
        DialogBase::OnMenuCommand(command);
        return;
    }
    CounterSnapshot before;
    // The snapshot is taken before deleting, since afterwards there is nothing to read.
    const DWORD read = SnapshotCounter(counterId, &before);
    if (!DeleteCounter(counterId)) {
        TellCounterNotSaved(window, counter->name);
        return;
    }
    // A counter added just now is not brought back.
    if (undo && read == 0 && before.present && !isNew) undo->RecordCounters({before});
    // Ending with IDCANCEL tells the caller that no edited record came back; the list window, for
    // one, keeps its row text.
    EndDialog(window, IDCANCEL);
}

void CounterPropertiesDialog::OnDrawItem(DRAWITEMSTRUCT* item) {
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    switch (item->CtlID) {
    case IDC_ACTION_UP:
    case IDC_ACTION_DOWN: {
        DrawButtonFace(dc, r, selected ? WHITE_BRUSH : LTGRAY_BRUSH);
        // The 12 by 6 triangle is centred: on a button 40 pixels wide it starts 14 pixels in.
        int x = r.left + (r.right - r.left - 12) / 2;
        int y = r.top + (r.bottom - r.top - 6) / 2;
        if (item->CtlID == IDC_ACTION_UP)
            DrawTriangle(dc, {{x, y + 6}, {x + 6, y}, {x + 12, y + 6}});
        else
            DrawTriangle(dc, {{x, y}, {x + 6, y + 6}, {x + 12, y}});
        if (selected) InvertInside(dc, r);
        break;
    }
    case IDC_PICTURE_NEXT:
    case IDC_PICTURE_PREVIOUS: {
        DrawButtonFace(dc, r, LTGRAY_BRUSH);
        int x = r.left + (r.right - r.left - 6) / 2;
        // These arrows are 6 wide and 12 tall, pointing right for next and left for previous.
        int y = r.top + (r.bottom - r.top - 12) / 2;
        if (item->CtlID == IDC_PICTURE_NEXT)
            DrawTriangle(dc, {{x, y}, {x + 6, y + 6}, {x, y + 12}});
        else
            DrawTriangle(dc, {{x + 6, y}, {x, y + 6}, {x + 6, y + 12}});
        if (selected) InvertInside(dc, r);
        break;
    }
    case IDC_PICTURE_LEFT:
    case IDC_PICTURE_CENTRE:
    case IDC_PICTURE_RIGHT: {
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBITMAP picture = item->CtlID == IDC_PICTURE_LEFT     ? leftPicture
                          : item->CtlID == IDC_PICTURE_CENTRE ? centrePicture
                                                              : rightPicture;
        BITMAP size;
        if (picture && GetObjectW(picture, sizeof size, &size)) {
            int width = r.right - r.left, height = r.bottom - r.top;
            // A picture smaller than the box is centred; one at least as large is drawn from the
            // device context's origin and cut to the box.
            int x = size.bmWidth < width ? r.left + (width - size.bmWidth) / 2 : 0;
            int y = size.bmHeight < height ? r.top + (height - size.bmHeight) / 2 : 0;
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, picture);
            BitBlt(dc, x, y, width - x, height - y, source, 0, 0, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
        }
        // The hollow brush draws frames only. The centre box gets a second frame one pixel inside
        // at top and bottom to mark the current choice.
        HGDIOBJ old = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        if (item->CtlID == IDC_PICTURE_CENTRE)
            Rectangle(dc, r.left, r.top + 1, r.right, r.bottom - 1);
        SelectObject(dc, old);
        break;
    }
    }
}
