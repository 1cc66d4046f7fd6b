// What the extension's objects share within one process: the login state of every
// browser window, and the module handle under which the extension's resources
// (artwork, dialogs, menus) are registered.
#pragma once

#include "extension/dbclient/login_state.h"
#include "platform/win/win_types.h"

// Lives as long as the module is loaded; destroying it ends the browsing session.
LoginState& ModuleLoginState();

HINSTANCE ModuleInstance();
