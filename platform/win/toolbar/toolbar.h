// The common toolbar control ("ToolbarWindow32"): a row of buttons with pictures from
// an image list and labels from its string list, laid out from measured label widths;
// clicks reach the parent as WM_COMMAND, drop-down arrows as TBN_DROPDOWN, tool tip
// requests as TTN_GETDISPINFOA. Messages, structures and values are the original's.
//
// Choices where this control is simpler than the original:
// - One row; TBSTYLE_WRAPABLE and TBSTYLE_EX_HIDECLIPPEDBUTTONS are kept as styles
//   but nothing wraps or is clipped, so every shown button can be clicked.
// - A click is a press (WM_LBUTTONDOWN) and a release (WM_LBUTTONUP) on the same
//   button; the button's own TBSTATE_PRESSED bit is never changed by the mouse.
// - Notifications go to the window given by TB_SETPARENT, else to the current parent.
// - TB_GETITEMRECT and TB_GETRECT fail (FALSE) for a hidden button, which has no room.
// - TB_HITTEST answers -1 for a point outside every item.
#pragma once

#include "platform/registry/registry.h"  // HKEY
#include "platform/win/toolbar/image_list.h"
#include "platform/win/win_types.h"

inline constexpr char TOOLBARCLASSNAMEA[] = "ToolbarWindow32";

// Registers "ToolbarWindow32" (harmless when already registered). The tool tip class
// that TBSTYLE_TOOLTIPS needs is registered by RegisterToolbarClasses.
void RegisterToolbarClass();

// ---- Styles of the control (window style bits) ----
constexpr DWORD CCS_TOP = 0x00000001;
constexpr DWORD CCS_NOMOVEY = 0x00000002;
constexpr DWORD CCS_BOTTOM = 0x00000003;
constexpr DWORD CCS_NORESIZE = 0x00000004;
constexpr DWORD CCS_NOPARENTALIGN = 0x00000008;
constexpr DWORD CCS_ADJUSTABLE = 0x00000020;
constexpr DWORD CCS_NODIVIDER = 0x00000040;
constexpr DWORD CCS_VERT = 0x00000080;

constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;  // creates a tool tip for the buttons
constexpr DWORD TBSTYLE_WRAPABLE = 0x0200;
constexpr DWORD TBSTYLE_ALTDRAG = 0x0400;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_LIST = 0x1000;      // labels right of the pictures
constexpr DWORD TBSTYLE_CUSTOMERASE = 0x2000;
constexpr DWORD TBSTYLE_REGISTERDROP = 0x4000;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;

// Extended styles (TB_SETEXTENDEDSTYLE).
constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x00000001;  // drop-downs get a separate arrow
constexpr DWORD TBSTYLE_EX_MIXEDBUTTONS = 0x00000008;  // labels only with BTNS_SHOWTEXT
constexpr DWORD TBSTYLE_EX_HIDECLIPPEDBUTTONS = 0x00000010;
constexpr DWORD TBSTYLE_EX_DOUBLEBUFFER = 0x00000080;

// ---- Button styles (TBBUTTON::fsStyle) ----
constexpr BYTE BTNS_BUTTON = 0x00;
constexpr BYTE BTNS_SEP = 0x01;
constexpr BYTE BTNS_CHECK = 0x02;       // a click toggles TBSTATE_CHECKED
constexpr BYTE BTNS_GROUP = 0x04;
constexpr BYTE BTNS_CHECKGROUP = BTNS_GROUP | BTNS_CHECK;
constexpr BYTE BTNS_DROPDOWN = 0x08;    // sends TBN_DROPDOWN
constexpr BYTE BTNS_AUTOSIZE = 0x10;    // as wide as its own picture and label
constexpr BYTE BTNS_NOPREFIX = 0x20;
constexpr BYTE BTNS_SHOWTEXT = 0x40;    // label shown under TBSTYLE_EX_MIXEDBUTTONS
constexpr BYTE BTNS_WHOLEDROPDOWN = 0x80;
constexpr BYTE TBSTYLE_BUTTON = BTNS_BUTTON;
constexpr BYTE TBSTYLE_SEP = BTNS_SEP;
constexpr BYTE TBSTYLE_CHECK = BTNS_CHECK;
constexpr BYTE TBSTYLE_GROUP = BTNS_GROUP;
constexpr BYTE TBSTYLE_CHECKGROUP = BTNS_CHECKGROUP;
constexpr BYTE TBSTYLE_DROPDOWN = BTNS_DROPDOWN;
constexpr BYTE TBSTYLE_AUTOSIZE = BTNS_AUTOSIZE;
constexpr BYTE TBSTYLE_NOPREFIX = BTNS_NOPREFIX;

// ---- Button states (TBBUTTON::fsState) ----
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_INDETERMINATE = 0x10;
constexpr BYTE TBSTATE_WRAP = 0x20;
constexpr BYTE TBSTATE_ELLIPSES = 0x40;
constexpr BYTE TBSTATE_MARKED = 0x80;

// TBBUTTON::iBitmap values that are not image indexes.
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_IMAGENONE = -2;

// A button record, in the layout of this (64-bit) build. A separator's iBitmap is its
// width (0: the default). iString is a label index (TB_ADDSTRINGA), -1 for none, or a
// pointer to the label's text.
struct TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[6];
  DWORD_PTR dwData;
  INT_PTR iString;
};
using LPTBBUTTON = TBBUTTON*;
using LPCTBBUTTON = const TBBUTTON*;
static_assert(sizeof(TBBUTTON) == 32);

// The 20-byte button record of the 32-bit original. After TB_BUTTONSTRUCTSIZE(20) the
// control reads and writes records in this layout (iString is then an index only).
struct TBBUTTON32 {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[2];
  DWORD dwData;
  int iString;
};
static_assert(sizeof(TBBUTTON32) == 20);

// TB_GETBUTTONINFOA / TB_SETBUTTONINFOA: the fields named in dwMask, of the button
// with command id wParam (with TBIF_BYINDEX: the button at index wParam).
struct TBBUTTONINFOA {
  UINT cbSize;
  DWORD dwMask;
  int idCommand;
  int iImage;
  BYTE fsState;
  BYTE fsStyle;
  WORD cx;
  DWORD_PTR lParam;
  LPSTR pszText;
  int cchText;
};
using LPTBBUTTONINFOA = TBBUTTONINFOA*;

constexpr DWORD TBIF_IMAGE = 0x00000001;
constexpr DWORD TBIF_TEXT = 0x00000002;
constexpr DWORD TBIF_STATE = 0x00000004;
constexpr DWORD TBIF_STYLE = 0x00000008;
constexpr DWORD TBIF_LPARAM = 0x00000010;
constexpr DWORD TBIF_COMMAND = 0x00000020;
constexpr DWORD TBIF_SIZE = 0x00000040;
constexpr DWORD TBIF_BYINDEX = 0x80000000;

// TB_SAVERESTOREA's lParam: the arrangement is kept as a REG_BINARY value `pszValueName`
// of the key `pszSubKey` below `hkr`.
struct TBSAVEPARAMSA {
  HKEY hkr;
  LPCSTR pszSubKey;
  LPCSTR pszValueName;
};

// ---- Messages ----
// Button state by command id (wParam); lParam the new value where there is one.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_ISBUTTONPRESSED = WM_USER + 11;
constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;  // -1 for an unknown id
// Buttons: wParam a count (ADD) or an index (INSERT, DELETE, GETBUTTON).
constexpr UINT TB_ADDBUTTONSA = WM_USER + 20;
constexpr UINT TB_INSERTBUTTONA = WM_USER + 21;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;  // -1 for an unknown id
// wParam TRUE saves, FALSE restores; lParam a TBSAVEPARAMSA.
constexpr UINT TB_SAVERESTOREA = WM_USER + 26;
// lParam a list of labels, each ending in NUL, the list in a second NUL; returns the
// index of the first one added (-1 on failure).
constexpr UINT TB_ADDSTRINGA = WM_USER + 28;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;     // wParam index, lParam RECT*
constexpr UINT TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;   // lParam MAKELONG(cx, cy)
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;   // lParam MAKELONG(cx, cy)
constexpr UINT TB_AUTOSIZE = WM_USER + 33;
constexpr UINT TB_GETTOOLTIPS = WM_USER + 35;
constexpr UINT TB_SETTOOLTIPS = WM_USER + 36;     // wParam the tool tip window
constexpr UINT TB_SETPARENT = WM_USER + 37;       // returns the previous one
constexpr UINT TB_GETBUTTONTEXTA = WM_USER + 45;  // wParam id, lParam buffer or NULL
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;    // returns the previous list
constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
constexpr UINT TB_GETRECT = WM_USER + 51;         // wParam command id, lParam RECT*
constexpr UINT TB_SETSTYLE = WM_USER + 56;
constexpr UINT TB_GETSTYLE = WM_USER + 57;
constexpr UINT TB_GETBUTTONSIZE = WM_USER + 58;
constexpr UINT TB_GETBUTTONINFOA = WM_USER + 65;  // returns the index, -1 when not found
constexpr UINT TB_SETBUTTONINFOA = WM_USER + 66;
constexpr UINT TB_HITTEST = WM_USER + 69;         // lParam POINT*
constexpr UINT TB_GETMAXSIZE = WM_USER + 83;      // lParam SIZE*
constexpr UINT TB_SETEXTENDEDSTYLE = WM_USER + 84;  // returns the previous styles
constexpr UINT TB_GETEXTENDEDSTYLE = WM_USER + 85;
constexpr UINT TB_GETPADDING = WM_USER + 86;      // MAKELONG(cx, cy)
constexpr UINT TB_SETPADDING = WM_USER + 87;      // lParam MAKELONG(cx, cy); returns old
// Sent by the toolbar to its own window for each button while it renders itself as text
// (WM_TK_RENDERTEXT): wParam the command id, lParam a std::string*. A class made over the
// toolbar may put the button's state in words there, which is shown after the label
// ("[Fill: nothing saved] image=4"); the toolbar itself leaves it empty.
constexpr UINT TB_TK_GETSTATETEXT = WM_USER + 0x300;

// ---- Notifications ----
constexpr UINT TBN_FIRST = 0u - 700u;
constexpr UINT TBN_LAST = 0u - 720u;
constexpr UINT TBN_DROPDOWN = TBN_FIRST - 10;

// TBN_DROPDOWN's parameter: iItem is the button's command id, rcButton its rectangle.
struct NMTOOLBARA {
  NMHDR hdr;
  int iItem;
  TBBUTTON tbButton;
  int cchText;
  LPSTR pszText;
  RECT rcButton;
};
using LPNMTOOLBARA = NMTOOLBARA*;

// Answers to TBN_DROPDOWN: TBDDRET_TREATPRESSED makes the press a click of the button.
constexpr LRESULT TBDDRET_DEFAULT = 0;
constexpr LRESULT TBDDRET_NODEFAULT = 1;
constexpr LRESULT TBDDRET_TREATPRESSED = 2;
