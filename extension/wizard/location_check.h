// The check of the Location page's path when the user presses "Next >".
#pragma once

#include <string>

#include "platform/win/win_types.h"

// Whether the page may close with `path`: a path without a file name or a folder, or
// whose folder cannot be made (one level; an existing folder is fine), is refused with
// its message (caption "Invalid Input", owned by `page`). A file that is there already
// is offered for replacing ("Database Exists", Yes/No): No keeps the page open, Yes sets
// `replace_existing`. Nothing is deleted or moved here: the old file stays until the
// new database is created.
bool CheckLocation(HWND page, const std::string& path, bool* replace_existing);
