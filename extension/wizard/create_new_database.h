// Making a new database through the create-database wizard: the wizard asks for the
// owner, the password, the location and the starter data; then the server creates the
// file, the owner and the starter data are written and saved, the new database becomes
// the remembered login and the whole process is logged in to it.
#pragma once

#include <string>

#include "extension/dbclient/login_state.h"
#include "platform/win/win_types.h"

// Runs on the calling thread (modal pages and message boxes); true when a database was
// created and the process is logged in to it, with its location written back to
// `file_name` and `directory`. The wizard proposes `directory` + `file_name`: an empty
// directory is the desktop's "Tavisko" folder (made when missing), an empty file name
// "MyTKDB.xml". `module` holds the pages, registered there on first use.
//
// False, with the arguments, the remembered login and the login state unchanged, when
// the settings key cannot be opened or made, the desktop folder cannot be had, the user
// cancels (every file stays as it was), or the server cannot be reached or cannot create
// the file (each with its message, "Tavisko Error"). A file at the location that the
// user agreed to replace is moved into "Backups" beside it first, and the user is told
// where; a file the server has open (another window still uses it) is refused with a
// message naming it and stays where it is. Starter items that fail are passed over.
bool CreateNewDatabase(LoginState& state, HINSTANCE module, std::string& file_name, std::string& directory);
