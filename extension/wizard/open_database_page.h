// The wizard's other entry, reached from the login dialog's "Database Wizard" button:
// the "Open Database" page picks an existing database file or starts making a new one.
#pragma once

#include <string>

#include "extension/dbclient/login_state.h"
#include "platform/win/win_types.h"

// Shows the page modally on the calling thread, owned by the active window, with
// `directory` + `file_name` in its field and the focus on "Create New Database".
// "Browse" picks a file with the open-file dialog ("*.xml", started in the field's
// folder with "MyTKDB.xml"); "Open" takes the field's path when that file can be read
// (else "The database does not exist.", and the page stays); "Create New Database"
// runs CreateNewDatabase with the page's path (create_new_database.h).
//
// False when the page was cancelled (the arguments unchanged). After Open: true, with
// the chosen file's name and directory written back. After Create New Database:
// CreateNewDatabase's result; the new database's location is written back when it was
// made, else the page's path.
bool OpenDatabasePage(LoginState& state, HINSTANCE module, std::string& file_name, std::string& directory);
