// What the side panel's two dialogs (item_dialog.h, notes_dialog.h) share: their
// templates registered on first use, and the message that keeps a dialog open when a
// field is refused.
#pragma once

#include "platform/win/win_types.h"

// Registers the side panel's dialog templates under `module` unless they are there.
void EnsureSidePanelDialogs(HINSTANCE module);

// Tells the user, in a message box owned by `dialog` (caption "Tavisko Error",
// information icon), why the entry was refused; returns when it is answered.
void ShowEntryRefused(HWND dialog, const char* text);
