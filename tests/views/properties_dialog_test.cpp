// The counter properties dialog: cancel and delete, the name checks, the slot list, the reset
// value, the picture chooser and the sound list.
#include <gtest/gtest.h>

#include <memory>

#include "resource.h"
#include "views/counter_properties_dialog.h"
#include "views_test_support.h"

namespace {

// WhenShown finds the dialog by this caption among standard dialog windows, so it must match the
// properties dialog's title exactly.
const wchar_t kCaption[] = L"Counter Edit";

// Adds to ViewsTest a way to run the counter properties dialog modally with a scripted action, and
// to answer the message boxes it raises.
class PropertiesDialogTest : public ViewsTest {
protected:
    // Runs the dialog on the stored counter, with act run once it is up.
    INT_PTR Run(CEOID id, BOOL isNew, const std::function<void(HWND)>& act) {
        // The record is read fresh from the store on every run and lives in the fixture, so a test
        // can inspect what the dialog wrote into it after DoModal returns.
        record = Read(id);
        // The dialog is kept as a member so that an action running inside the modal loop can read
        // its selectedImage and imageCount.
        dialog = std::make_unique<CounterPropertiesDialog>(&record, id, isNew);
        // The watcher has to exist before DoModal, which blocks; its timer fires inside the
        // dialog's own modal loop, and that is where act runs.
        WhenShown up(kCaption, act);
        INT_PTR result = dialog->DoModal(GetModuleHandleW(nullptr), nullptr, 0);
        // Done stays false if no visible window with the caption appeared within the watcher's 10
        // s limit, so act never ran.
        EXPECT_TRUE(up.Done());
        return result;
    }

    // Presses OK and answers the message box it brings with button, keeping its text.
    std::wstring OkWithMessage(HWND dialog, int button) {
        std::wstring text;
        // The watcher is armed before the press because SendMessage runs the dialog's OK handler
        // synchronously, and a message box opened there runs its own modal loop; the watcher's
        // timer fires in that loop, keeps the box's text and presses button.
        WhenShown box(L"Tallomat", ReadThenPress(&text, button));
        // Returns only once the message box is closed, so by then the dialog has either stayed up
        // or ended.
        Press(dialog, IDOK);
        EXPECT_TRUE(box.Done());
        return text;
    }

    // Value-initialised so that the fields of a record that is never read start at zero.
    CounterRecord record = {};
    std::unique_ptr<CounterPropertiesDialog> dialog;
};

TEST_F(PropertiesDialogTest, CancelDeletesANewCounterOnlyAndDeleteAsksNothing) {
    CEOID existing = Add(L"Cups", 0, 7);
    CounterRecord before = Read(existing);

    // An existing counter: nothing written, nothing deleted, whatever was typed.
    EXPECT_EQ(IDCANCEL, Run(existing, FALSE, [](HWND d) {
                  // Both fields are edited before Cancel, so the comparison below shows that
                  // neither edit reached the store.
                  SetDlgItemTextW(d, IDC_COUNTER_NAME, L"Laps");
                  SetDlgItemTextW(d, IDC_RESET_VALUE, L"3");
                  Press(d, IDCANCEL);
              }));
    CounterRecord after = Read(existing);
    // Both records come from Read, which zero-fills before it reads, so a byte compare over the
    // whole struct, padding included, can only differ in stored fields.
    EXPECT_EQ(0, memcmp(&before, &after, sizeof before));

    // A new counter goes with Cancel and with the window's close.
    for (UINT close : {static_cast<UINT>(WM_COMMAND), static_cast<UINT>(WM_CLOSE)}) {
        // Each pass starts with only Cups stored; AddBlankCounter adds the new one, read back at
        // index 1, after Cups.
        ASSERT_EQ(0u, AddBlankCounter());
        CounterRecord added;
        CEOID id = 0;
        ASSERT_EQ(0u, ReadCounterAt(1, &added, &id));
        EXPECT_EQ(IDCANCEL, Run(id, TRUE, [close](HWND d) {
                      // One pass sends WM_CLOSE as the window's close does, the other presses
                      // Cancel; both have to end with IDCANCEL.
                      if (close == WM_CLOSE)
                          SendMessageW(d, WM_CLOSE, 0, 0);
                      else
                          Press(d, IDCANCEL);
                  }));
        // Only Cups remains, so the blank counter was deleted whichever way the dialog was closed.
        EXPECT_EQ(1u, Count());
    }

    // Tools > Delete deletes without a question.
    EXPECT_EQ(IDCANCEL, Run(existing, FALSE, [](HWND d) { Press(d, IDM_DELETE_COUNTER); }));
    // No watcher answers a message box here, so Run could only return if Delete shows none; the
    // counter is gone and the dialog ends with IDCANCEL.
    EXPECT_EQ(0u, Count());
}

TEST_F(PropertiesDialogTest, EmptyNamePromptKeepsTheDialogOrGivesItUp) {
    CEOID existing = Add(L"Cups", 0, 7);
    CounterRecord before = Read(existing);
    bool stayed = false;
    std::wstring prompt;
    // The first prompt is answered with OK and the second with Cancel, so one run covers both
    // answers.
    EXPECT_EQ(IDCANCEL, Run(existing, FALSE, [&](HWND d) {
                  SetDlgItemTextW(d, IDC_COUNTER_NAME, L"");
                  prompt = OkWithMessage(d, IDOK);
                  // Checked after the first box has closed, while the dialog is still inside its
                  // modal loop.
                  stayed = IsWindow(d) && IsWindowVisible(d);
                  // Answering the prompt with Cancel gives the dialog up, which is why Run returns
                  // IDCANCEL.
                  OkWithMessage(d, IDCANCEL);
              }));
    EXPECT_EQ(L"Please enter a name for this Counter", prompt);
    EXPECT_TRUE(stayed);
    // The existing counter is left exactly as stored.
    ASSERT_EQ(1u, Count());
    CounterRecord after = Read(existing);
    EXPECT_EQ(0, memcmp(&before, &after, sizeof before));

    // A new counter goes.
    ASSERT_EQ(0u, AddBlankCounter());
    CounterRecord added;
    CEOID id = 0;
    ASSERT_EQ(0u, ReadCounterAt(1, &added, &id));
    // For a new counter, giving up at the empty-name prompt deletes it, leaving only Cups.
    EXPECT_EQ(IDCANCEL, Run(id, TRUE, [&](HWND d) {
                  SetDlgItemTextW(d, IDC_COUNTER_NAME, L"");
                  OkWithMessage(d, IDCANCEL);
              }));
    EXPECT_EQ(1u, Count());
}

TEST_F(PropertiesDialogTest, NameOfAnotherCounterShownOrNotIsRefused) {
    // Cups is shown in slot 0 and Hidden is stored at kNotShownPosition; both names have to be
    // refused.
    Add(L"Cups", 0);
    Add(L"Hidden", kNotShownPosition);
    CEOID laps = Add(L"Laps", 1);
    std::vector<std::wstring> messages;
    bool stayed = false;
    EXPECT_EQ(IDOK, Run(laps, FALSE, [&](HWND d) {
                  // Each taken name brings the in-use message, and answering it with OK keeps the
                  // dialog up for the next try.
                  for (LPCWSTR taken : {L"Cups", L"Hidden"}) {
                      SetDlgItemTextW(d, IDC_COUNTER_NAME, taken);
                      messages.push_back(OkWithMessage(d, IDOK));
                  }
                  stayed = IsWindow(d) && IsWindowVisible(d);
                  SetDlgItemTextW(d, IDC_COUNTER_NAME, L"Free");
                  // A name no other counter has goes through with no box, so the run ends with
                  // IDOK.
                  Press(d, IDOK);
              }));
    const std::wstring inUse =
        L"This name is already in use.  Please enter a new name for this Counter";
    EXPECT_EQ((std::vector<std::wstring>{inUse, inUse}), messages);
    EXPECT_TRUE(stayed);
    EXPECT_STREQ(L"Free", Read(laps).name);

    // Letter case counts; the counter's own name is no clash; a long name is cut to 23.
    EXPECT_EQ(IDOK, Run(laps, FALSE, [](HWND d) {
                  // Names are compared with letter case, so "cups" does not clash with "Cups".
                  SetDlgItemTextW(d, IDC_COUNTER_NAME, L"cups");
                  Press(d, IDOK);
              }));
    EXPECT_STREQ(L"cups", Read(laps).name);
    // OK with the counter's own name unchanged brings no in-use message.
    EXPECT_EQ(IDOK, Run(laps, FALSE, [](HWND d) { Press(d, IDOK); }));
    EXPECT_EQ(IDOK, Run(laps, FALSE, [](HWND d) {
                  // The 26 letters are stored as their first 23, a through w.
                  SetDlgItemTextW(d, IDC_COUNTER_NAME, L"abcdefghijklmnopqrstuvwxyz");
                  Press(d, IDOK);
              }));
    EXPECT_STREQ(L"abcdefghijklmnopqrstuvw", Read(laps).name);
}

TEST_F(PropertiesDialogTest, SlotListAndRenumbering) {
    CEOID first = Add(L"A", 0);
    CEOID second = Add(L"B", 1);
    Add(L"C", 2);
    CEOID hidden = Add(L"D", kNotShownPosition);

    std::vector<std::wstring> entries;
    LRESULT selected = -1;
    // Records the slot list and its selection, then cancels, so nothing is written.
    auto look = [&](HWND d) {
        entries = ComboEntries(d, IDC_SLOT);
        selected = SendDlgItemMessageW(d, IDC_SLOT, CB_GETCURSEL, 0, 0);
        Press(d, IDCANCEL);
    };
    Run(second, FALSE, look);
    // A shown counter gets "Not Shown" plus one entry for each of the three shown slots; B at
    // position 1 is selected at index 2, which is position plus one.
    EXPECT_EQ((std::vector<std::wstring>{L"Not Shown", L"First", L"Second", L"Third"}), entries);
    EXPECT_EQ(2, selected);
    Run(hidden, FALSE, look);
    // A hidden counter's list has one slot more, Fourth, because showing it adds a slot.
    EXPECT_EQ((std::vector<std::wstring>{L"Not Shown", L"First", L"Second", L"Third", L"Fourth"}),
              entries);
    EXPECT_EQ(0, selected);

    // Not Shown on a hidden counter and the own slot again: written, nothing renumbered.
    for (CEOID id : {hidden, second}) {
        // Each pass keeps the slot the counter already has, changes only the reset value and
        // checks that the position is unchanged.
        WORD position = Read(id).position;
        EXPECT_EQ(IDOK, Run(id, FALSE, [](HWND d) {
                      SetDlgItemTextW(d, IDC_RESET_VALUE, L"9");
                      Press(d, IDOK);
                  }));
        EXPECT_EQ(position, Read(id).position);
        EXPECT_EQ(9, Read(id).resetValue);
    }
    // The order of the counters is unchanged after both writes.
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C", L"D"}), NamesInOrder());

    // The hidden counter takes the first slot; the others move down.
    EXPECT_EQ(IDOK, Run(hidden, FALSE, [](HWND d) {
                  // Index 1 is the first slot; D takes position 0 and A, B and C each move down
                  // one.
                  SendDlgItemMessageW(d, IDC_SLOT, CB_SETCURSEL, 1, 0);
                  Press(d, IDOK);
              }));
    EXPECT_EQ((std::vector<std::wstring>{L"D", L"A", L"B", L"C"}), NamesInOrder());
    EXPECT_EQ(1, Read(first).position);
}

TEST_F(PropertiesDialogTest, ResetValueOutsideTheCounterRangeIsRefused) {
    CEOID id = Add(L"Cups", 0);
    CounterRecord stored = Read(id);
    // A value of -5 is written directly, without the dialog, to show how the edit box displays a
    // stored value.
    stored.resetValue = -5;
    WriteCounter(id, stored, 0, FALSE);
    std::wstring shown;
    Run(id, FALSE, [&](HWND d) {
        shown = ControlText(d, IDC_RESET_VALUE);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(L"-5", shown);

    // Accepted texts and the value each stores: empty gives 0, a leading plus is taken, and both
    // ends, -9999 and 9999, are in range.
    const struct {
        LPCWSTR text;
        SHORT value;
    } kept[] = {{L"", 0}, {L"-5", -5}, {L"9999", 9999}, {L"+12", 12}, {L"-9999", -9999}};
    for (const auto& c : kept) {
        EXPECT_EQ(IDOK, Run(id, FALSE, [&](HWND d) {
                      SetDlgItemTextW(d, IDC_RESET_VALUE, c.text);
                      Press(d, IDOK);
                  }));
        EXPECT_EQ(c.value, Read(id).resetValue) << c.text;
    }
    // Refused with a message, the dialog kept open; Cancel then leaves the stored value.
    for (LPCWSTR text :
         {L"70000", L"10000", L"-10000", L"32767", L"-32769", L"abc", L"-", L"99999999999999"}) {
        // The refused texts include values that still fit a SHORT, such as 10000 and 32767, values
        // past SHORT or even 64-bit range, non-numbers and a lone minus.
        std::wstring message;
        EXPECT_EQ(IDCANCEL, Run(id, FALSE, [&](HWND d) {
                      SetDlgItemTextW(d, IDC_RESET_VALUE, text);
                      message = OkWithMessage(d, IDOK);
                      EXPECT_TRUE(IsWindowVisible(d));
                      // The refused text stays in the edit box as typed.
                      EXPECT_EQ(text, ControlText(d, IDC_RESET_VALUE));
                      Press(d, IDCANCEL);
                  }));
        EXPECT_EQ(L"Please enter a reset value\nfrom -9999 to 9999.", message) << text;
        // The stored value is -9999, the last one the accepted loop wrote, so no refused text was
        // saved.
        EXPECT_EQ(-9999, Read(id).resetValue) << text;
    }
}

TEST_F(PropertiesDialogTest, PicturesCycleThroughNoneJpgThenBmp) {
    media.Write(L"Images\\blue.bmp", BmpBytes(20, 10, RGB(0, 0, 255), RGB(255, 0, 255)));
    // red.jpg is not a real image yet counts, while notes.txt does not; imageCount of 2 shows
    // choices go by extension, not content.
    media.Write(L"Images\\red.jpg", "not really a picture");
    media.Write(L"Images\\notes.txt", "no picture");
    CEOID id = Add(L"Cups", 0);
    CounterRecord stored = Read(id);
    // Grave.gif is not in the Images folder, so the chooser starts on index 0, none.
    wcscpy(stored.image, L"Grave.gif");
    WriteCounter(id, stored, 0, FALSE);

    std::vector<int> choices;
    COLORREF centre = 0, corner = 0;
    EXPECT_EQ(IDOK, Run(id, FALSE, [&](HWND d) {
                  choices.push_back(dialog->selectedImage);
                  EXPECT_EQ(2, dialog->imageCount);
                  // From none, Next three times gives 1, 2 and then wraps to 0.
                  for (int i = 0; i < 3; ++i) {
                      Press(d, IDC_PICTURE_NEXT);
                      choices.push_back(dialog->selectedImage);
                  }
                  // Previous from 0 wraps to 2, the last picture.
                  Press(d, IDC_PICTURE_PREVIOUS);
                  choices.push_back(dialog->selectedImage);
                  // Left steps back like Previous, 2 to 1; Right then steps forward, 1 to 2.
                  Press(d, IDC_PICTURE_LEFT);
                  choices.push_back(dialog->selectedImage);
                  Press(d, IDC_PICTURE_RIGHT);
                  choices.push_back(dialog->selectedImage);
                  // The blue picture stands in the middle of the centre box.
                  HWND box = GetDlgItem(d, IDC_PICTURE_CENTRE);
                  // RDW_UPDATENOW paints the box before this returns, so the pixels read next are
                  // the drawn picture.
                  RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                  RECT r;
                  GetClientRect(box, &r);
                  HDC dc = GetDC(box);
                  centre = GetPixel(dc, r.right / 2, r.bottom / 2);
                  // The top-left pixel of a 20 x 10 picture centred in the box; for a 100 x 60 box
                  // that is (40, 25), next to the centre (50, 30).
                  corner = GetPixel(dc, (r.right - 20) / 2, (r.bottom - 10) / 2);
                  ReleaseDC(box, dc);
                  Press(d, IDOK);
              }));
    // "Grave.gif" is not offered: none; then red.jpg, blue.bmp, none; back to blue.bmp, red.jpg;
    // forward to blue.bmp.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0, 2, 1, 2}), choices);
    EXPECT_EQ(RGB(0, 0, 255), centre);
    EXPECT_EQ(RGB(255, 255, 255), corner) << "the key colour is left out, as on the panel";
    // OK stores the chosen file's name.
    EXPECT_STREQ(L"blue.bmp", Read(id).image);

    // A picture not among the files starts as none, and OK without a choice keeps it.
    stored = Read(id);
    wcscpy(stored.image, L"Grave.gif");
    WriteCounter(id, stored, 0, FALSE);
    // Opening on none without touching the chooser leaves the stored name as it was.
    EXPECT_EQ(IDOK, Run(id, FALSE, [&](HWND d) { Press(d, IDOK); }));
    EXPECT_STREQ(L"Grave.gif", Read(id).image);
}

// OK with nothing changed changes nothing stored, whatever the picture's format.
TEST_F(PropertiesDialogTest, OkWithNothingChangedKeepsEveryField) {
    media.Write(L"Images\\blue.bmp", BmpBytes(20, 10, RGB(0, 0, 255), RGB(0, 0, 255)));
    media.Write(L"Images\\Grave.gif", "GIF89a");
    media.Write(L"Images\\red.jpg", "not really a picture");
    media.Write(L"Sounds\\slide.wav", "RIFF");
    CEOID id = Add(L"Sample", 0, 17);
    CounterRecord stored = Read(id);
    stored.resetValue = 3;
    stored.action = 5;  // written by something else; counts up
    stored.hardwareKey = VK_APP2;
    wcscpy(stored.sound, L"slide.wav");
    // The empty string is the last case, so the run after the loop starts with no picture stored.
    for (LPCWSTR picture : {L"Grave.gif", L"blue.bmp", L"red.jpg", L""}) {
        wcscpy(stored.image, picture);
        WriteCounter(id, stored, 0, FALSE);
        CounterRecord before = Read(id);
        int offered = 0;
        EXPECT_EQ(IDOK, Run(id, FALSE, [&](HWND d) {
                      offered = dialog->imageCount;
                      Press(d, IDOK);
                  }));
        CounterRecord after = Read(id);
        EXPECT_EQ(0, memcmp(&before, &after, sizeof before)) << picture;
        // With Grave.gif now in the folder, three files are offered, the .gif among them.
        EXPECT_EQ(3, offered);
    }
    // A .gif picture can be chosen.
    EXPECT_EQ(IDOK, Run(id, FALSE, [&](HWND d) {
                  // After the .jpg file and the .bmp file.
                  for (int i = 0; i < 3; ++i) Press(d, IDC_PICTURE_NEXT);
                  // Starting from none at 0, three presses of Next reach index 3.
                  EXPECT_EQ(3, dialog->selectedImage);
                  Press(d, IDOK);
              }));
    EXPECT_STREQ(L"Grave.gif", Read(id).image);
}

TEST_F(PropertiesDialogTest, SoundsAreSortedAndAChoiceStaysInTheRecord) {
    media.Write(L"Sounds\\pop.wav", "RIFF");
    media.Write(L"Sounds\\bell.wav", "RIFF");
    media.Write(L"Sounds\\Chime.wav", "RIFF");
    CEOID id = Add(L"Cups", 0);
    CounterRecord stored = Read(id);
    wcscpy(stored.sound, L"chime.wav");  // another letter case: not selected
    WriteCounter(id, stored, 0, FALSE);

    std::vector<std::wstring> entries;
    LRESULT selected = 0;
    // Ends with Cancel, so the store keeps its sound while the dialog's record still changes.
    EXPECT_EQ(IDCANCEL, Run(id, FALSE, [&](HWND d) {
                  entries = ComboEntries(d, IDC_SOUND);
                  selected = SendDlgItemMessageW(d, IDC_SOUND, CB_GETCURSEL, 0, 0);
                  // The sound is unticked and entry 2 chosen, then CBN_SELENDOK is sent as the
                  // combo box itself would send it.
                  CheckDlgButton(d, IDC_SOUND_ON, BST_UNCHECKED);
                  SendDlgItemMessageW(d, IDC_SOUND, CB_SETCURSEL, 2, 0);
                  Press(d, IDC_SOUND, CBN_SELENDOK);
                  Press(d, IDCANCEL);
              }));
    // Sorted without regard to letter case: Chime comes between bell and pop.
    EXPECT_EQ((std::vector<std::wstring>{L"bell.wav", L"Chime.wav", L"pop.wav"}), entries);
    // No entry is selected, since "chime.wav" matches no entry when letter case counts.
    EXPECT_EQ(CB_ERR, selected);
    // The choice is in the caller's record, not in the store.
    EXPECT_STREQ(L"pop.wav", record.sound);
    EXPECT_STREQ(L"chime.wav", Read(id).sound);
}

TEST_F(PropertiesDialogTest, MissingFoldersGiveEmptyChoices) {
    // Points Images and Sounds at folders that do not exist.
    settings.Set(L"ImagesDir", L"NoImages");
    settings.Set(L"SoundsDir", L"NoSounds");
    CEOID id = Add(L"Cups", 0);
    EXPECT_EQ(IDOK, Run(id, FALSE, [&](HWND d) {
                  EXPECT_EQ(0, dialog->imageCount);
                  // With no pictures, Next stays on none.
                  Press(d, IDC_PICTURE_NEXT);
                  EXPECT_EQ(0, dialog->selectedImage);
                  EXPECT_TRUE(ComboEntries(d, IDC_SOUND).empty());
                  Press(d, IDOK);
              }));
}

TEST_F(PropertiesDialogTest, ActionButtonsAndCheckBoxes) {
    CEOID id = Add(L"Cups", 0);
    LRESULT upState = 0, downState = 0;
    EXPECT_EQ(
        IDOK, Run(id, FALSE, [&](HWND d) {
            // The new counter opens with Up pushed, the two action buttons working as one choice.
            EXPECT_TRUE(SendDlgItemMessageW(d, IDC_ACTION_UP, BM_GETSTATE, 0, 0) & BST_PUSHED);
            // Pressing Down releases Up.
            Press(d, IDC_ACTION_DOWN);
            upState = SendDlgItemMessageW(d, IDC_ACTION_UP, BM_GETSTATE, 0, 0);
            downState = SendDlgItemMessageW(d, IDC_ACTION_DOWN, BM_GETSTATE, 0, 0);
            CheckDlgButton(d, IDC_LOCKED, BST_CHECKED);
            CheckDlgButton(d, IDC_SHOW_NAME, BST_UNCHECKED);
            Press(d, IDOK);
        }));
    EXPECT_FALSE(upState & BST_PUSHED);
    EXPECT_TRUE(downState & BST_PUSHED);
    CounterRecord after = Read(id);
    // After Down is chosen the stored action is zero or below.
    EXPECT_LE(after.action, 0);
    EXPECT_TRUE(after.locked);
    EXPECT_FALSE(after.showName);
    EXPECT_FALSE(after.soundOn) << "no sound chosen, so not ticked";
}

TEST_F(PropertiesDialogTest, NewCounterTakesTheNameFirstAndSoundIsTickedOnlyWithASound) {
    media.Write(L"Sounds\\pop.wav", "RIFF");
    ASSERT_EQ(0u, AddBlankCounter());
    CounterRecord added;
    CEOID blank = 0;
    // The store is empty after SetUp, so the blank counter is at index 0.
    ASSERT_EQ(0u, ReadCounterAt(0, &added, &blank));
    HWND focus = nullptr;
    // Starts ticked, so the check fails if the action never ran.
    UINT soundTicked = BST_CHECKED;
    Run(blank, TRUE, [&](HWND d) {
        focus = GetFocus();
        soundTicked = IsDlgButtonChecked(d, IDC_SOUND_ON);
        EXPECT_EQ(focus, GetDlgItem(d, IDC_COUNTER_NAME));
        Press(d, IDCANCEL);
    });
    // A null here would mean no control had the focus when the dialog came up.
    EXPECT_NE(focus, nullptr);
    EXPECT_EQ(BST_UNCHECKED, soundTicked) << "no sound chosen";

    struct {
        LPCWSTR sound;
        UINT ticked;
    } cases[] = {{L"pop.wav", BST_CHECKED}, {L"", BST_UNCHECKED}, {L"gone.wav", BST_UNCHECKED}};
    CEOID id = Add(L"Cups", 0);
    // soundOn is TRUE in every case; the box is ticked only when the stored sound is a file in the
    // Sounds folder, so empty and gone.wav leave it unticked.
    for (const auto& c : cases) {
        CounterRecord stored = Read(id);
        stored.soundOn = TRUE;
        wcscpy(stored.sound, c.sound);
        WriteCounter(id, stored, 0, FALSE);
        Run(id, FALSE, [&](HWND d) {
            soundTicked = IsDlgButtonChecked(d, IDC_SOUND_ON);
            EXPECT_NE(GetFocus(), GetDlgItem(d, IDC_COUNTER_NAME)) << "an existing counter";
            Press(d, IDCANCEL);
        });
        // The failure message gives the length of the stored sound name.
        EXPECT_EQ(c.ticked, soundTicked) << "sound \"" << std::wstring(c.sound).size() << "\"";
    }
}

}  // namespace

TEST_F(PropertiesDialogTest, OkWhoseWriteFailsSaysSoAndKeepsWhatWasEntered) {
    // Only with whole-file writes does a StoreWriteBlock make the store's writes fail.
    RestartWithWholeFileWrites();
    CEOID id = Add(L"Cups", 0, 7);
    CounterRecord before = Read(id);
    auto block = std::make_unique<StoreWriteBlock>(storeFolder);
    ASSERT_TRUE(block->Holds());
    std::wstring message;
    bool stayed = false;
    std::wstring nameAfter, resetAfter;
    // The run ends with IDOK, from the second press once the block is released.
    EXPECT_EQ(IDOK, Run(id, FALSE, [&](HWND d) {
                  SetDlgItemTextW(d, IDC_COUNTER_NAME, L"Laps");
                  SetDlgItemTextW(d, IDC_RESET_VALUE, L"12");
                  message = OkWithMessage(d, IDOK);
                  stayed = IsWindowVisible(d) != FALSE;
                  nameAfter = ControlText(d, IDC_COUNTER_NAME);
                  resetAfter = ControlText(d, IDC_RESET_VALUE);
                  CounterRecord stored = Read(id);
                  // The failed write left the stored record unchanged.
                  EXPECT_EQ(0, memcmp(&before, &stored, sizeof before));
                  // Once the file can be written, OK again saves what was entered.
                  block->Release();
                  Press(d, IDOK);
              }));
    EXPECT_EQ(
        L"The changes to \"Laps\"\ncould not be saved: the\ncounters file cannot be written.\n"
        L"Try OK again, or Cancel.",
        message);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(L"Laps", nameAfter);
    EXPECT_EQ(L"12", resetAfter);
    EXPECT_STREQ(L"Laps", Read(id).name);
    EXPECT_EQ(12, Read(id).resetValue);
}

// Button 1 bound to B; B not shown; Button 1 bound to A; B shown again: B gives the button up.
TEST_F(PropertiesDialogTest, ACounterShownAgainGivesUpAButtonThatAShownCounterHolds) {
    CEOID a = Add(L"A", 0);
    CEOID b = Add(L"B", 1);
    CounterRecord record = Read(b);
    record.hardwareKey = VK_APP1;
    // B is given Button 1 while shown.
    ASSERT_EQ(0u, WriteCounterKey(b, record));
    EXPECT_EQ(IDOK, Run(b, FALSE, [](HWND d) {
                  // Index 0 is Not Shown.
                  SendDlgItemMessageW(d, IDC_SLOT, CB_SETCURSEL, 0, 0);
                  Press(d, IDOK);
              }));
    ASSERT_EQ(kNotShownPosition, Read(b).position);
    record = Read(a);
    // A takes the same button while B is hidden.
    record.hardwareKey = VK_APP1;
    ASSERT_EQ(0u, WriteCounterKey(a, record));
    // Back into the second slot.
    EXPECT_EQ(IDOK, Run(b, FALSE, [](HWND d) {
                  // Index 2 is the second slot, behind A.
                  SendDlgItemMessageW(d, IDC_SLOT, CB_SETCURSEL, 2, 0);
                  Press(d, IDOK);
              }));
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), NamesInOrder());
    EXPECT_EQ(VK_APP1, Read(a).hardwareKey);
    // A is shown and holds Button 1, so B, shown again, has its button cleared to 0.
    EXPECT_EQ(0, Read(b).hardwareKey);

    // A button that no shown counter holds stays with the counter.
    record = Read(a);
    // A no longer holds a button, so B's Button 3 has no shown counter to give way to.
    record.hardwareKey = 0;
    ASSERT_EQ(0u, WriteCounterKey(a, record));
    record = Read(b);
    record.hardwareKey = VK_APP3;
    record.position = kNotShownPosition;
    ASSERT_EQ(0u, WriteCounter(b, record, 1, TRUE));
    EXPECT_EQ(IDOK, Run(b, FALSE, [](HWND d) {
                  // Index 1 puts B in the first slot.
                  SendDlgItemMessageW(d, IDC_SLOT, CB_SETCURSEL, 1, 0);
                  Press(d, IDOK);
              }));
    EXPECT_EQ(VK_APP3, Read(b).hardwareKey);
}
