// Logging the user in to a database: the remembered login is tried silently first,
// otherwise the "Database Login" dialog asks for the database's path and password.
// What the user confirms is remembered at once; the server proves it, and the whole
// process is then logged in and its observers told. The login keeps no connection of
// its own: every observer opens its own session.
#pragma once

#include <string>

#include "extension/dbclient/login_state.h"
#include "platform/win/win_types.h"

// What the dialog's "Database Wizard" button opens: the wizard's Open Database page,
// which may update the file name and directory (and may make a new database). The
// wizard lives above this layer, so the module hands it over when it loads; until then
// the button does nothing. Any thread.
using DatabaseWizardPage = bool (*)(LoginState& state, HINSTANCE module, std::string& file_name,
                                    std::string& directory);
void SetDatabaseWizardPage(DatabaseWizardPage page);

// Runs the login on the calling thread (modal dialogs and message boxes, owned by the
// active window and the desktop); true when the process is logged in afterwards.
// `module` holds the dialog templates, which are registered there on first use. With
// a remembered login the user gets one silent attempt and then at most three dialog
// attempts, without one at most four; a wrong password, an unusable path or a file
// that is no database lets the user try again, every other server failure ends the
// login. A refused password is forgotten again; an entry with an empty file name,
// directory or password is refused before the server sees it and does not count.
// "Database Wizard" runs the page with the path the dialog opened with (or the one the
// page gave last), then shows the page's path; the dialog stays open either way.
bool LoginToDatabase(LoginState& state, HINSTANCE module);
