// Removing a component's files and key. Silent throughout.
#pragma once

#include <windows.h>

#include "install_description.h"

bool DeleteUninstallKey(const char* productName);

// Deletes the present package files and the uninstaller in the target folder, then the folder
// when it is empty. Deletes nothing when the FileRoot is not a plain file name or the folder
// path leads to a parent folder.
bool DeletePackageFiles(const char* fileRoot, const char* targetFolder);
