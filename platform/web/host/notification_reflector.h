// Makes a window send the notifications of its children back to them as reflected
// messages (message + OCM__BASE), as a band's own reflector window does. The
// explorer-bar area does this for the bar window parented into it, so the bar keeps
// receiving its notifications after it moved out of its reflector.
#pragma once

#include "platform/win/win_types.h"

// Subclasses `window` (once; again does nothing). FALSE when it is no window.
BOOL StartReflectingNotifications(HWND window);
// Restores the window's earlier procedure.
void StopReflectingNotifications(HWND window);
