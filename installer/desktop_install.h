// Installing a component on the desktop: its folder, its package files and the uninstaller, and
// its key under the Windows Uninstall key.
#pragma once

#include <windows.h>

#include "install_description.h"

class InstallJournal;

extern const char kUninstallKey[];
extern const char kUninstallerName[];
extern const char kNoInstallDirectory[];
extern const char kCannotCopyFiles[];
extern const char kCannotSetRegistry[];

// True when the component is installed, or is not selected. Fills its target folder first: the
// folder of its earlier installation when it has one. Every action goes through the journal.
bool InstallComponent(ComponentRecord& record, HWND owner, const char* installFolder,
                      InstallJournal& journal);

// Sets the install folder to the one that the first installed component of the package was
// installed into; false when none is installed there.
bool FindInstalledFolder(InstallDescription& description);

// True when the folder exists as a folder afterwards; missing levels are made outermost first.
bool CreateFolderTree(const char* folder, InstallJournal& journal);

// Copies the uninstaller (required) and every present package file into the target folder,
// made canonical first. A FileRoot that is not a plain file name, an InstallSubDir that leads
// to a parent folder, or the package's own folder as the target is refused before anything is
// copied. Copies get normal attributes.
bool CopyPackageFiles(ComponentRecord& record, HWND owner, InstallJournal& journal);

// Writes "DisplayName", "UninstallString", "InstallLocation" and "FileRoot" under the
// component's Uninstall key, then what the system's list of programs shows: "DisplayVersion"
// and "Publisher" where the package has them, "DisplayIcon" where the component has an icon,
// and "EstimatedSize".
bool RegisterUninstall(const ComponentRecord& record, HWND owner, InstallJournal& journal);

// The Uninstall key, a backslash and the ProductName; false (and empty) when it does not fit or
// the ProductName holds a backslash (it would name another key).
bool BuildUninstallKeyPath(const char* productName, char (&path)[kPathSize]);

// The quoted path of the target folder's uninstaller, a blank and the ProductName; false (and
// empty) when it does not fit or a double quote would break the quoting.
bool BuildUninstallString(const ComponentRecord& record, char (&command)[kPathSize]);
