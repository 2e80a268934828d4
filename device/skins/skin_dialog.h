// The skin chooser: the skins folder's description files, the chosen skin's texts, and a choice
// that takes effect at once.
#pragma once

#include <windows.h>

#include "shell/dialog_base.h"

class Skin;

class SkinDialog : public DialogBase {
public:
    explicit SkinDialog(Skin& skin);

    INT_PTR OnInitDialog(HWND window, LPARAM param) override;
    // Called for WM_COMMAND; a choice in the list selects that skin file.
    BOOL OnCommand(HWND control, WORD id, WORD code) override;

    // Shows the "Name", "Author", "Copyright" and "Description" of the current skin file.
    void ShowSkinInfo();

    Skin& skin;
};
