// ActiveSync's Application Manager, found through the App Paths key.
#pragma once

#include <windows.h>

#include "install_description.h"

extern const char kAppManagerKey[];
extern const char kActiveSyncMissing[];

// Reads the Application Manager's full path into the description; shows the message when
// ActiveSync cannot be found.
bool FindAppManager(InstallDescription& description, HWND owner);
