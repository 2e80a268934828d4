// The folder chooser: the system's old-style save-file dialog on template 10306.
#pragma once

#include <windows.h>

class DestinationPage;

// Lets the user choose the page's install folder; shows the result on the page.
void BrowseForFolder(DestinationPage& page);

// Keeps the Path box in step with the chooser's current directory; OK takes the Path box into
// the chooser's copy of the folder, which becomes the install folder once the chooser closes.
UINT_PTR CALLBACK BrowseHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
