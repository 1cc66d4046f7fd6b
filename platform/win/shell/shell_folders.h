// The shell's special folders. The desktop is the per-user desktop folder of
// platform/base/user_state.h (below TAVISKO_HOME when that is set); other folders are
// not known here and fail.
#pragma once

#include "platform/win/win_types.h"

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;

// Writes the folder's path to `path` (room for MAX_PATH characters). A folder that does
// not exist is created, with its parents (mode 0755 less the umask), when `create` is
// nonzero; otherwise it is an error. On failure FALSE, and `path` (when not null) holds the empty string.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
