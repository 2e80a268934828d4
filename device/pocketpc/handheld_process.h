// Starting one of the handheld's own programs ("peghelp"): the handheld finds an image name
// without a folder in its Windows folder; the desktop's CreateProcessW looks for it only in the
// current folder, so the layer looks in the Windows folder first.
#pragma once

#include <windows.h>

// CreateProcessW with no security attributes, no handle inheritance, creation flags 0, no
// environment, no current folder and empty start-up information.
BOOL CreateHandheldProcess(LPCWSTR image, LPWSTR commandLine, PROCESS_INFORMATION* process);
