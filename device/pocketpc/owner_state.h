// Popups that stand in for part of their owner's frame on the handheld (the menu bar) follow
// their owner: while a modal window disables the owner, they take no input, as the modal
// window's own bar covers them on the handheld; and they stay on top of the owner on the
// screen, not only in the window order.
#pragma once

#include <windows.h>

// Sets popup to the owner's enabled state now and whenever the owner is enabled or disabled,
// and stacks it over the owner again shortly after the owner is shown, moved or activated.
void FollowOwner(HWND owner, HWND popup);
