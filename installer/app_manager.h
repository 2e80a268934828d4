// ActiveSync's Application Manager: found through the App Paths key, started with the
// components' .ini files.
#pragma once

#include <windows.h>

#include <cstddef>

#include "install_description.h"

// The program path and ten .ini paths, each quoted and after a blank.
constexpr int kAppManagerCommandLineSize = 11 * 264;

extern const char kAppManagerKey[];
extern const char kActiveSyncMissing[];
extern const char kAppManagerNotStarted[];

// Reads the Application Manager's full path into the description; shows the message when
// ActiveSync cannot be found.
bool FindAppManager(InstallDescription& description, HWND owner);

// The quoted program path and a blank, then a blank and the quoted .ini path of every selected
// component. False, with an empty command line, when a path holds a double quote (it would break
// the quoting), an .ini path cannot be composed, or the whole does not fit.
bool BuildAppManagerCommandLine(const char* appManagerPath, const ComponentRecord* records,
                                int count, char* commandLine, size_t size);

// Starts the Application Manager with the selected components' .ini files and does not wait for
// it; shows the message when it cannot be started.
bool StartAppManager(HWND owner, const char* appManagerPath, const ComponentRecord* records,
                     int count);
