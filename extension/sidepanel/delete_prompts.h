// What the side panel's Delete says to the user: the question before a key is
// deleted, and the message when the server refuses.
#pragma once

#include "platform/win/win_types.h"

// Asks "Are you sure you would like to delete this item?" in a message box owned by
// `tree` (caption "Confirmation", Yes and No, question icon); true only when the user
// answers Yes. Returns when the box is answered (a modal wait on the calling thread).
bool ConfirmDelete(HWND tree);

// Whether `status` is the server's refusal to delete a top-level tree ("Userdata" or
// "Webforms"): its low 16 bits are 16, whatever its facility.
bool IsTopLevelDeleteRefusal(HRESULT status);

// After a failed DeleteKey with `status`: shows "An error has occured while deleting
// the key. Error code 0x%X." with the status (caption "Tavisko Error", error icon,
// owned by `tree`) and returns when it is answered; a top-level refusal
// (IsTopLevelDeleteRefusal) shows nothing.
void ReportDeleteFailure(HWND tree, HRESULT status);
