// The "Edit" window class: single-line and multi-line text entry. Typing (WM_CHAR)
// honours the text limit (EN_MAXTEXT when it refuses), ES_READONLY, ES_NUMBER and
// Backspace and replaces the selection; WM_SETTEXT is not limited. Every change
// sends EN_UPDATE then EN_CHANGE to the parent in WM_COMMAND (WM_SETTEXT on a
// multi-line edit does not). EM_REPLACESEL acts as pasting: it is cut to the limit.
// Enter and Escape do nothing in a single-line edit: a dialog takes them before the
// edit sees them, and a window that uses the edit for in-place editing subclasses it
// to catch them. A multi-line edit with ES_WANTRETURN takes Enter as a new line.
// Positions and limits count characters (UTF-8 code points).
#pragma once

#include "platform/win/win_types.h"

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;

constexpr const char WC_EDITA[] = "Edit";
