// The installation's wizard: its page list over the install description.
#pragma once

#include <windows.h>

#include "install_description.h"

// True when the user finished the wizard, false when it was cancelled.
bool RunWizard(InstallDescription& description, HWND owner, HINSTANCE instance);
