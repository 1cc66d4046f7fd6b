// The status bar control (class "msctls_statusbar32") of a browser frame: one text
// part, the one the browser's status text goes to. It paints its text in a sunken part
// on the face of a button, and a size grip in its right corner with SBARS_SIZEGRIP.
#pragma once

#include "platform/win/win_types.h"

inline constexpr char STATUSCLASSNAMEA[] = "msctls_statusbar32";

constexpr DWORD SBARS_SIZEGRIP = 0x0100;

// SB_SETTEXTA: wParam the part (only 0 here, with drawing flags in the high byte,
// which are ignored), lParam the UTF-8 text; TRUE. SB_GETTEXTA: wParam the part,
// lParam a buffer large enough (SB_GETTEXTLENGTHA + 1); gives the length in the low
// word. SB_GETTEXTLENGTHA: the length in the low word.
constexpr UINT SB_SETTEXTA = WM_USER + 1;
constexpr UINT SB_GETTEXTA = WM_USER + 2;
constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;

// Registers the class in the process (once; later calls do nothing).
void RegisterStatusBarClass();
