// The skin chooser: listing and selection of the skins folder's files, the chosen skin's texts,
// a choice that takes effect at once and stays after Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_probe.h"
#include "resource.h"
#include "skins/skin.h"
#include "skins/skin_dialog.h"
#include "skins/skin_test_support.h"

namespace {

std::string SkinFile(const std::string& name, const std::string& author) {
    return "[Skin]\r\nName=" + name + "\r\nDescription=" + name +
           " description\r\nAuthor=" + author + "\r\nCopyright=(c) " + author + "\r\n";
}

// An install folder with a Skins folder holding the given files, and the settings that point
// at it.
class SkinFolder {
public:
    // Path is set to the install folder even when no Skins folder is made, so the "no skins
    // folder" case still has an install folder to look in. The path is joined to "Skins" with no
    // separator added.
    explicit SkinFolder(const std::vector<std::wstring>& files, bool withSkinsFolder = true)
        : install(L"skindialog") {
        app.Set(L"Path", install.path);
        if (!withSkinsFolder) return;
        CreateDirectoryW((install.path + L"Skins").c_str(), nullptr);
        for (const std::wstring& file : files) {
            // Drops the last four characters, the ".ini", so "water.ini" gives the name "water"
            // and the author "water author". Each wide character is narrowed to a char, which
            // keeps ASCII names intact. readme.txt is written with skin content too, so the dialog
            // must leave it out by its extension, not by its content.
            std::string name(file.begin(), file.end() - 4);
            install.Write(L"Skins\\" + file, SkinFile(name, name + " author"));
        }
    }
    TempFolder install;
    TestApplication app;
};

// Holds the entries in the combo's own order. selected copies the text of the chosen entry rather
// than its index.
struct ComboState {
    std::vector<std::wstring> entries;
    std::wstring selected;  // empty when nothing is selected
};

// Reads each entry into a MAX_PATH buffer. CB_GETCURSEL returns CB_ERR when no entry is chosen,
// and then selected stays empty.
ComboState ReadCombo(HWND dialog) {
    HWND combo = GetDlgItem(dialog, IDC_SKIN_FILES);
    ComboState state;
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = L"";
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        state.entries.push_back(text);
    }
    LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (selected != CB_ERR) state.selected = state.entries[selected];
    return state;
}

std::vector<std::wstring> SkinTexts(HWND dialog) {
    return {ItemText(dialog, IDC_SKIN_NAME), ItemText(dialog, IDC_SKIN_AUTHOR),
            ItemText(dialog, IDC_SKIN_COPYRIGHT), ItemText(dialog, IDC_SKIN_DESCRIPTION)};
}

// Chooses entry `name` in the list as a tap in the drop-down does.
void Choose(HWND dialog, const std::wstring& name) {
    HWND combo = GetDlgItem(dialog, IDC_SKIN_FILES);
    // The start index -1 searches the whole list from its first entry.
    LRESULT entry =
        SendMessageW(combo, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(name.c_str()));
    // An ASSERT in a void helper returns only from Choose, not from the test; the message names
    // the entry that was not found.
    ASSERT_NE(entry, CB_ERR) << std::string(name.begin(), name.end());
    // CB_SETCURSEL sends no notification, so the CBN_SELENDOK that a user's choice would raise is
    // sent by hand, with the combo's handle as lParam.
    SendMessageW(combo, CB_SETCURSEL, entry, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SKIN_FILES, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(combo));
}

// Reads the setting back from the application, so a test sees what was saved apart from what the
// Skin object holds.
std::wstring StoredSkinFile(TestApplication& app) {
    wchar_t name[MAX_PATH] = L"";
    app.application.GetSkinFile(name);
    return name;
}

// The texts the four fields keep while no skin is selected, in SkinTexts' order.
const std::vector<std::wstring> kPlaceholders = {L"Name", L"Author", L"Copyright", L"Desc"};

}  // namespace

TEST(SkinDialog, ListsTheFolderAndSelectsTheCurrentFileByExactName) {
    // entries lists the combo's expected order: sorted with case ignored ("ember.ini" before
    // "Water.ini") and with non-.ini files left out.
    struct Case {
        const char* what;
        std::vector<std::wstring> files;
        bool withSkinsFolder;
        const wchar_t* skinFile;  // null: the default setting
        std::vector<std::wstring> entries;
        std::wstring selected;
    };
    // With no SkinFile setting, water.ini is the one selected, so that is the default. "case
    // differs" shows that Water.ini does not match it: the current file is matched by exact,
    // case-sensitive name.
    const Case cases[] = {
        {"default setting",
         {L"water.ini", L"paper.ini", L"ember.ini", L"readme.txt"},
         true,
         nullptr,
         {L"ember.ini", L"paper.ini", L"water.ini"},
         L"water.ini"},
        {"another current skin",
         {L"water.ini", L"ember.ini"},
         true,
         L"ember.ini",
         {L"ember.ini", L"water.ini"},
         L"ember.ini"},
        {"case differs",
         {L"Water.ini", L"ember.ini"},
         true,
         nullptr,
         {L"ember.ini", L"Water.ini"},
         L""},
        {"current file missing", {L"ember.ini"}, true, L"gone.ini", {L"ember.ini"}, L""},
        {"no skins folder", {}, false, nullptr, {}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinFolder folder(c.files, c.withSkinsFolder);
        // With skinFile null, the SkinFile setting is left unset, so the dialog sees the default.
        if (c.skinFile) folder.app.Set(L"SkinFile", c.skinFile);
        TestWindow frame;
        Skin skin(frame.window, 1, folder.app.application);
        Probed<SkinDialog> dialog(skin);
        // The probe runs while the modal dialog is up; d.window is the dialog's handle.
        dialog.probe = [&](Probed<SkinDialog>& d) {
            ComboState combo = ReadCombo(d.window);
            EXPECT_EQ(combo.entries, c.entries);
            EXPECT_EQ(combo.selected, c.selected);
            // Without a selection, the four fields must still show their placeholders.
            if (c.selected.empty()) {
                EXPECT_EQ(SkinTexts(d.window), kPlaceholders);
            } else {
                // Drops ".ini" to get the name that SkinFile wrote, as the SkinFolder constructor
                // does.
                std::wstring name(c.selected.begin(), c.selected.end() - 4);
                EXPECT_EQ(
                    SkinTexts(d.window),
                    (std::vector<std::wstring>{name, name + L" author", L"(c) " + name + L" author",
                                               name + L" description"}));
            }
            // Posted, not sent, so the probe returns before the dialog ends. DoModal then returns
            // IDCANCEL.
            PostMessageW(d.window, WM_COMMAND, IDCANCEL, 0);
        };
        EXPECT_EQ(dialog.DoModal(GetModuleHandleW(nullptr), frame.window, 0), IDCANCEL);
        // Confirms the probe ran, so its expectations were not skipped.
        EXPECT_TRUE(dialog.probed);
    }
}

TEST(SkinDialog, ChoiceTakesEffectAtOnceAndCancelKeepsIt) {
    SkinFolder folder({L"water.ini", L"ember.ini"});
    TestWindow frame;
    Skin skin(frame.window, 1, folder.app.application);
    Probed<SkinDialog> dialog(skin);
    dialog.probe = [&](Probed<SkinDialog>& d) {
        Choose(d.window, L"ember.ini");
        EXPECT_EQ(SkinTexts(d.window),
                  (std::vector<std::wstring>{L"ember", L"ember author", L"(c) ember author",
                                             L"ember description"}));
        // The choice is saved and the skin object changed before the dialog ends: it takes effect
        // at once, not on OK.
        EXPECT_EQ(StoredSkinFile(folder.app), L"ember.ini");
        EXPECT_STREQ(skin.FileName(), L"ember.ini");
        EXPECT_EQ(ReadCombo(d.window).selected, L"ember.ini");
        // Closing the window counts as Cancel, as DoModal's IDCANCEL below shows, and the choice
        // still stays.
        PostMessageW(d.window, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(dialog.DoModal(GetModuleHandleW(nullptr), frame.window, 0), IDCANCEL);
    EXPECT_EQ(StoredSkinFile(folder.app), L"ember.ini");
    // FilePath joins the install folder, "Skins" and the chosen file's name.
    EXPECT_EQ(std::wstring(skin.FilePath()), folder.install.path + L"Skins\\ember.ini");

    // A new skin object, as at the next start, reads the choice.
    Skin next(frame.window, 1, folder.app.application);
    // A fresh Skin reads the saved setting, not the first object's state.
    EXPECT_STREQ(next.FileName(), L"ember.ini");
}

TEST(SkinDialog, ChoosingTheCurrentSkinAgainEmptiesTheCaches) {
    SkinFolder folder({L"water.ini", L"ember.ini"});
    folder.install.Write(L"Skins\\back.bmp", BmpBytes(4, 4, RGB(0, 0, 255), RGB(0, 0, 255)));
    // Rewrites the default skin with a [Bitmaps] section that names back.bmp, so there is a
    // background to cache.
    folder.install.Write(L"Skins\\water.ini", SkinFile("water", "water author") +
                                                  "[Bitmaps]\r\nBackground=back.bmp\r\n");
    TestWindow frame;
    Skin skin(frame.window, 1, folder.app.application);
    skin.Preload(1);
    // After Preload no reload is needed, so a true ReloadNeeded later can only come from the
    // dialog.
    ASSERT_FALSE(skin.ReloadNeeded());
    // Keeps the cached handle to check below that the dialog deleted it.
    HBITMAP background = skin.Background();
    ASSERT_NE(background, nullptr);

    Probed<SkinDialog> dialog(skin);
    dialog.probe = [&](Probed<SkinDialog>& d) {
        // water.ini is already current, so this picks the same skin again.
        Choose(d.window, L"water.ini");
        PostMessageW(d.window, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog.DoModal(GetModuleHandleW(nullptr), frame.window, 0), IDOK);
    EXPECT_TRUE(skin.ReloadNeeded());
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(background), 0u) << "the cached background was deleted";
    EXPECT_STREQ(skin.FileName(), L"water.ini");
}
