// Changing the password of the remembered database through the "Change Password"
// dialog. The remembered password is not rewritten here: the server answers a
// password change with DatabaseLogoutNow to every connected session, which logs every
// process out, and the user logs in again with the new password.
#pragma once

#include "platform/win/win_types.h"

// Runs the dialog on the calling thread (owned by the active window) until the user
// cancels it or enters the remembered password as the old one, a non-empty new one
// and the same again as confirmation; each refusal is a message box and the dialog
// again. Then the server changes the password; true when it did. Ends silently
// (false) when the server cannot be reached or the remembered database not opened.
// `module` holds the dialog templates, which are registered there on first use.
bool ChangeDatabasePassword(HINSTANCE module);
