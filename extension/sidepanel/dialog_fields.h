// What the side panel's two dialogs (item_dialog.h, notes_dialog.h) share: their
// templates registered on first use, the message that keeps a dialog open when a
// field is refused, and their OK and Cancel.
#pragma once

#include <functional>

#include "platform/win/win_types.h"

// Registers the side panel's dialog templates under `module` unless they are there.
void EnsureSidePanelDialogs(HINSTANCE module);

// Tells the user, in a message box owned by `dialog` (caption "Tavisko Error",
// information icon), why the entry was refused; returns when it is answered.
void ShowEntryRefused(HWND dialog, const char* text);

// Answers a dialog's WM_COMMAND `command` (its wParam) for OK and Cancel: OK ends the
// dialog with IDOK when `accept` takes the entry (it tells the user why not otherwise);
// Cancel sets *cancelled and ends it with IDCANCEL. TRUE for those two, FALSE for any
// other command, which is left to the dialog. On the dialog's thread.
BOOL AnswerOkOrCancel(HWND dialog, WPARAM command, bool* cancelled, const std::function<bool()>& accept);
