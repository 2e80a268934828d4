// Taking back what a failed installation run put on the desktop. Silent throughout.
#pragma once

#include <windows.h>

#include "install_description.h"

// Deletes the component's Uninstall key and its files; true when both fully succeeded.
bool RemoveComponent(const ComponentRecord& record, HWND owner);

// Removes every selected component of the first count records, the highest first.
void RemoveComponents(const ComponentRecord* records, int count, HWND owner);

bool DeleteUninstallKey(const char* productName);

// Deletes the present package files and the uninstaller in the target folder, then the folder
// when it is empty. Deletes nothing when the FileRoot is not a plain file name or the folder
// path leads to a parent folder.
bool DeletePackageFiles(const char* fileRoot, const char* targetFolder);
