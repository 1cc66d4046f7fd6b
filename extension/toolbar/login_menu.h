// The Login button's drop-down: the database menu while logged in, the logged-out menu
// otherwise, and what their items do.
#pragma once

#include "extension/dbclient/login_state.h"
#include "platform/win/win_types.h"

// Shows the menu below the Login button of `toolbar` and runs the chosen item.
// `logged_in` is the toolbar's own view of the login state.
void ShowLoginMenu(HWND toolbar, bool logged_in, LoginState& login, HINSTANCE module);

// Runs a login menu item: open the default database (log in), open another one (log
// out, then log in), close the database (log out), create a new database (log out,
// then the create-database wizard in the desktop's "Tavisko" folder), the advanced
// settings (the options sheet on its "Tavisko Database" page).
void RunLoginMenuItem(UINT item, LoginState& login, HINSTANCE module);
