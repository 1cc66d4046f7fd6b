// The folder chooser every feature uses to ask for a folder: the document saver, the
// content downloader, the options sheet's Browse buttons and the database wizard.
#pragma once

#include <string>

#include "platform/win/win_types.h"

// Shows the folder chooser modally on the calling thread, owned by `owner` (NULL: the
// active window), with `title` as its text and `folder` selected when it opens (when
// it names an existing folder; otherwise the selection starts empty). Only file-system
// folders can be chosen; a typed choice that is not an existing folder keeps the
// chooser open. True with the chosen folder (no trailing slash) in `folder`; false with
// `folder` unchanged when the user cancels or the choice has no file-system path.
bool ChooseFolder(HWND owner, std::string& folder, const std::string& title);
