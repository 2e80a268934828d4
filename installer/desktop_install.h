// Installing a component on the desktop: its folder, its package files and the uninstaller, and
// its key under the Windows Uninstall key.
#pragma once

#include <windows.h>

#include "install_description.h"

extern const char kUninstallKey[];
extern const char kUninstallerName[];
extern const char kNoInstallDirectory[];
extern const char kCannotCopyFiles[];
extern const char kCannotSetRegistry[];

// True when the component is installed, or is not selected. Fills its target folder first.
bool InstallComponent(ComponentRecord& record, HWND owner, const char* installFolder);

// True when the folder exists as a folder afterwards; missing levels are made outermost first.
bool CreateFolderTree(const char* folder);

// Copies the uninstaller (required) and every present package file into the target folder.
// A FileRoot that is not a plain file name, or an InstallSubDir that leads to a parent folder,
// is refused before anything is copied.
bool CopyPackageFiles(const ComponentRecord& record, HWND owner);

// Writes "DisplayName", "UninstallString", "InstallLocation" and "FileRoot" under the
// component's Uninstall key.
bool RegisterUninstall(const ComponentRecord& record, HWND owner);

// The Uninstall key, a backslash and the ProductName; false (and empty) when it does not fit or
// the ProductName holds a backslash (it would name another key).
bool BuildUninstallKeyPath(const char* productName, char (&path)[kPathSize]);

// The quoted path of the target folder's uninstaller, a blank and the ProductName; false (and
// empty) when it does not fit or a double quote would break the quoting.
bool BuildUninstallString(const ComponentRecord& record, char (&command)[kPathSize]);
