// The dialog manager: dialog windows (class "#32770") created from the templates of
// resources.h, their dialog procedures, the functions on their items and the keyboard
// interface (Tab, Enter, Escape).
//
// A dialog's window procedure is DefDlgProcA. It calls the DLGPROC first; a DLGPROC
// that handles a message returns TRUE and puts the message's result in DWLP_MSGRESULT
// (WM_INITDIALOG's own return value is its result: TRUE lets the dialog give the focus
// to the first tab stop). Unhandled messages get the default dialog handling: WM_CLOSE
// becomes WM_COMMAND IDCANCEL, DM_GETDEFID/DM_SETDEFID, WM_GETFONT, then DefWindowProcA.
//
// Dialog units become pixels with fixed base units derived from the template's font
// size only (6 x 13 pixels for an 8-point font), so layouts are the same everywhere.
//
// Modal dialogs (DialogBoxParamA) run on the calling thread: the owner (the top-level
// window of the given window) is disabled, AnnounceModal is called once the dialog is
// shown and initialised, and the thread's messages are pumped (through IsDialogMessageA
// for the dialog's keys) until EndDialog. All functions may be called only on the
// dialog's thread, except through SendMessage.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/dialogs/resources.h"
#include "platform/win/win_types.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_FIXEDSYS = 0x08;
constexpr DWORD DS_NOFAILCREATE = 0x10;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr WORD DC_HASDEFID = 0x534B;

constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// Window extra bytes of the dialog class: DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER.
constexpr int DLGWINDOWEXTRA = static_cast<int>(3 * sizeof(LONG_PTR));

constexpr const char WC_DIALOG[] = "#32770";

constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;

// Modal dialog from template `name` of `instance`. Returns EndDialog's result, or -1
// when the template is missing or the dialog cannot be created (GetLastError tells).
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc,
                        LPARAM init_param);
inline INT_PTR DialogBoxA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParamA(instance, name, owner, proc, 0);
}
// Modeless dialog; shown when the template has WS_VISIBLE. NULL on failure.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                        LPARAM init_param);
inline HWND CreateDialogA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
  return CreateDialogParamA(instance, name, parent, proc, 0);
}
// The same from a template given directly (the counterparts of the functions that
// take an in-memory template).
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                                DLGPROC proc, LPARAM init_param);
HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* dialog, HWND parent,
                                DLGPROC proc, LPARAM init_param);
// Ends a modal dialog with `result` once its procedure returns (a modeless one is
// hidden). FALSE for a window that is not a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Whether EndDialog has been called for `dialog`, which then closes once its procedure
// returns. FALSE for a window that is not a dialog.
BOOL IsDialogEnded(HWND dialog);

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Dialog units to pixels for `dialog`'s font.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// The dialog's base units: LOWORD horizontal, HIWORD vertical, of the default font.
LONG GetDialogBaseUnits();

// Items. Text functions go through WM_SETTEXT/WM_GETTEXT of the item.
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
// The whole text of item `id`, however long; empty when there is no such item.
std::string DialogItemText(HWND dialog, int id);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// The item's text as a number; *translated FALSE when it is not one (or is out of range).
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the other buttons whose ids lie in [first, last].
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);

// The next (or previous) visible, enabled WS_TABSTOP item after `control`, wrapping.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled item of `control`'s WS_GROUP group, wrapping.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Handles `msg` when it is a keyboard message for `dialog` or one of its items (Tab
// moves the focus, Enter sends WM_COMMAND for the focused push button or the default
// id (IDOK when there is none), Escape sends WM_COMMAND IDCANCEL); any other message
// of the dialog is translated and dispatched. TRUE when the message was processed.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);

// Centres `window` on `center_on` (its owner when null, else the desktop).
BOOL CenterWindow(HWND window, HWND center_on);

// Registers the dialog class and the standard controls with the window system. Done
// when the library loads; callable again at no cost.
void RegisterDialogClasses();
