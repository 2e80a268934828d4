// Popups that stand in for part of their owner's frame on the handheld (the Done button, the
// menu bar) follow the owner's enabled state: while a modal window disables the owner, they
// take no input, as the modal window's own bar covers them on the handheld.
#pragma once

#include <windows.h>

// Sets popup to the owner's enabled state now and whenever the owner is enabled or disabled.
void FollowOwnerEnabledState(HWND owner, HWND popup);
