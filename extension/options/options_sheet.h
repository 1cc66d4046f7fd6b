// The options sheet "Tavisko! Advanced Settings": every setting of the extension on
// seven pages, read from the settings key when the sheet opens and written back after
// OK (Cancel writes nothing). Opened by the browser's Tools-menu item and the Settings
// button (page 0), the login menu's "Advanced Settings..." (1), the Document menu (2),
// the Window menu (3) and the Content menu (4).
#pragma once

#include "platform/win/win_types.h"

// Runs the sheet modally on the calling thread, owned by the active window, opening on
// page `start_page` (0 to 6; another number opens the first page), and returns when it
// is closed. The pages' templates are registered under `module` on first use. While a sheet of this
// process is open, a further call returns at once and shows nothing. When the settings
// key cannot be opened (or created) nothing is shown. After OK every setting is written
// back, pages never opened unchanged, and the toolbar control of the foreground window
// is told to rebuild (TOOLBAR_REBUILD). Always reports true.
bool ShowOptionsSheet(HINSTANCE module, int start_page);
