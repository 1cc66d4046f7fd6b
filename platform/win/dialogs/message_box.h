// MessageBoxA: a modal "#32770" dialog with the text in a Static (id 0xFFFF), the icon
// in a Static (id 20) whose text names it ("error", "warning", "information",
// "question"), and one push button per answer whose id is the answer (IDOK, IDCANCEL,
// IDYES, ...), so that whoever plays the user answers it by clicking a button. It
// calls AnnounceModal like every dialog. Escape and the close box answer IDCANCEL
// when there is a Cancel button, IDOK for MB_OK, and nothing otherwise.
#pragma once

#include "platform/win/win_types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;

constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x000000F0;

constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFBUTTON4 = 0x00000300;
constexpr UINT MB_DEFMASK = 0x00000F00;

constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

constexpr int kMessageBoxTextId = 0xFFFF;
constexpr int kMessageBoxIconId = 20;

// Shows the message box, owned by `owner` (its top-level window; NULL or the desktop
// for none), and returns the id of the button that answered it; 0 when it could not
// be shown. A null caption is "Error", as in Win32.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
