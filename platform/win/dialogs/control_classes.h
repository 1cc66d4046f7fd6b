// The window procedures of this folder's classes, for their registration (internal).
#pragma once

#include "platform/win/win_types.h"

namespace tkdlg {

WNDPROC ButtonWindowProc();
WNDPROC EditWindowProc();
WNDPROC StaticWindowProc();
WNDPROC ComboBoxWindowProc();
WNDPROC UpDownWindowProc();
WNDPROC SysLinkWindowProc();

}  // namespace tkdlg
