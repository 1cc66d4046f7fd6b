// The types and constants of the headless window system: handles, message
// parameters, the structures passed with messages, and the message, style and
// command numbers, all with their customary values. The integer, pointer and text
// types beneath them are platform/base/basic_types.h's.
//
// Handles (HWND, HMENU, HFONT, ...) are opaque pointer types. Their values are keys
// of a table kept by the module that hands them out; nothing ever dereferences one,
// so a stale or made-up handle is detected instead of crashing.
#pragma once

#include <cstdint>

#include "platform/base/basic_types.h"
#include "platform/base/hresult.h"
#include "platform/base/module_loader.h"  // HINSTANCE, HMODULE

// ---- Window-system integers ----
using ATOM = WORD;
using COLORREF = DWORD;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// ---- Handles ----
// Kernel objects (threads, events) and memory blocks are untyped handles;
// window-system objects have their own pointer types.
using HANDLE = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HGDIOBJ = void*;
// All bits set, hence different from null: a test against nullptr does not catch it. The
// integer-to-pointer cast is not a constant expression, so this is inline const rather than
// constexpr.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t{-1});

// Declared but not defined here, as are the other tag structs below. A separate tag for each kind
// makes the compiler reject an HMENU where an HWND is expected, while HANDLE and HGDIOBJ, being
// void*, accept any of these pointers.
struct HWND__;
using HWND = HWND__*;
struct HMENU__;
using HMENU = HMENU__*;
// HCURSOR is an alias of HICON, so the compiler can't tell the two apart and no function can be
// overloaded on them.
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HDC__;
using HDC = HDC__*;

// ---- Word packing ----
constexpr WORD LOWORD(uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
// Takes bits 16 to 31 and ignores anything above, so a 64-bit parameter gives the same answer as
// its low 32 bits: 0x00050003 yields 5.
constexpr WORD HIWORD(uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uintptr_t value) { return static_cast<BYTE>(value & 0xFF); }
constexpr BYTE HIBYTE(uintptr_t value) { return static_cast<BYTE>((value >> 8) & 0xFF); }
// Both arguments are masked to a byte first, so excess bits in low can't spill into the high half.
// MAKEWORD(0x34, 0x12) is 0x1234.
constexpr WORD MAKEWORD(uintptr_t low, uintptr_t high) {
  return static_cast<WORD>((low & 0xFF) | ((high & 0xFF) << 8));
}
// The result is signed: a high word of 0x8000 or more makes it negative, which matters as soon as
// it is widened to a 64-bit type.
constexpr LONG MAKELONG(uintptr_t low, uintptr_t high) {
  return static_cast<LONG>(static_cast<DWORD>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr WPARAM MAKEWPARAM(uintptr_t low, uintptr_t high) {
  // The detour through DWORD makes the widening fill with zeros. MAKELONG(0, 0x8000) is negative,
  // and converting it directly to a 64-bit WPARAM would set the upper 32 bits as well.
  return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
// Negative coordinates survive the trip: -5 as low is cut to 0xFFFB, and GET_X_LPARAM turns that
// back into -5.
constexpr LPARAM MAKELPARAM(uintptr_t low, uintptr_t high) {
  return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high)));
}
constexpr LRESULT MAKELRESULT(uintptr_t low, uintptr_t high) {
  return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(low, high)));
}
// Signed coordinates packed into an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM value) { return static_cast<SHORT>(LOWORD(value)); }
// The cast to SHORT restores the sign, which HIWORD alone loses: 0xFFF6 becomes -10 instead of
// 65526. Positions left of or above the origin depend on it.
constexpr int GET_Y_LPARAM(LPARAM value) { return static_cast<SHORT>(HIWORD(value)); }

// Red sits in the lowest byte and blue in the third, the reverse of the usual RRGGBB notation:
// RGB(0x12, 0x34, 0x56) is 0x00563412. The top byte stays zero.
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red | (green << 8) | (blue << 16));
}
constexpr BYTE GetRValue(COLORREF color) { return static_cast<BYTE>(color & 0xFF); }
constexpr BYTE GetGValue(COLORREF color) { return static_cast<BYTE>((color >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF color) { return static_cast<BYTE>((color >> 16) & 0xFF); }

// Integer resource names and class atoms travel in a string pointer whose value is
// below 0x10000.
inline LPSTR MAKEINTRESOURCEA(uintptr_t id) {
  // The cut to WORD guarantees that IS_INTRESOURCE accepts the result; an id of 0x10005 becomes 5.
  // The pointer is just a number and must not be read as text.
  return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(id)));
}
inline LPSTR MAKEINTATOM(uintptr_t atom) { return MAKEINTRESOURCEA(atom); }
// Must be asked before a name is treated as a string. A null pointer also passes, so code that
// gives null a meaning of its own has to test for it separately.
inline bool IS_INTRESOURCE(const void* name) {
  return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

// ---- Structures ----
struct POINT {
  LONG x;
  LONG y;
};
using LPPOINT = POINT*;
// A point with 32-bit coordinates, as drag and drop and band objects pass it.
struct POINTL {
  // Has the same members as POINT but is a distinct type, so one does not convert to the other;
  // copy x and y across.
  LONG x;
  LONG y;
};

// Right and bottom are exclusive: the width is right - left, with no 1 to add. A value-initialised
// RECT therefore has no area, which is how ValidateRect clears an update area.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct SIZE {
  LONG cx;
  LONG cy;
};
using LPSIZE = SIZE*;

// TakePaintLocked fills this by position, so changing the order of the members would silently put
// values in the wrong fields.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  // The cursor position in screen coordinates, not relative to hwnd.
  POINT pt;
};
using LPMSG = MSG*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Number of extra bytes kept with each window of the class, the storage that non-negative
  // GetWindowLongPtrA indices reach. A dialog class needs room here for the DWLP_ slots.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  // May hold a class atom made by MAKEINTATOM instead of text, so check IS_INTRESOURCE before
  // reading it as a string.
  LPCSTR lpszClassName;
  HICON hIconSm;
};

struct CREATESTRUCTA {
  // The last argument of CreateWindowExA, handed through to the window procedure with WM_NCCREATE
  // and WM_CREATE; commonly the object that the window is to be tied to.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  // For a WS_CHILD window this carries the child's numeric identifier cast to a handle, not a
  // menu.
  HMENU hMenu;
  HWND hwndParent;
  // Height comes before width and y before x, the reverse of the argument order of
  // CreateWindowExA. Initialise these by position with care.
  int cy;
  int cx;
  int y;
  int x;
  // Signed, unlike the WS_ constants: a WS_POPUP style shows up as a negative number here, so cast
  // to DWORD before comparing or widening.
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// The header of every WM_NOTIFY parameter block.
struct NMHDR {
  // Control-specific notification blocks begin with an NMHDR, so that lParam can be read as NMHDR*
  // first and cast to the larger type once code is known.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

// The lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. During the first the receiver may
// edit the fields to alter the move; flags holds SWP_ bits that say which fields count.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

// The lParam of WM_GETMINMAXINFO, filled with defaults before it is sent; the window procedure
// overwrites just the limits it wants to change.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// lParam of WM_STYLECHANGING / WM_STYLECHANGED.
struct STYLESTRUCT {
  // Holds either normal or extended styles; wParam tells which, as GWL_STYLE or GWL_EXSTYLE.
  DWORD styleOld;
  DWORD styleNew;
};

// lParam of WM_COPYDATA.
struct COPYDATASTRUCT {
  // A number for the two sides to agree on, often telling what kind of data lpData points to. The
  // receiver must copy the cbData bytes if it needs them after the message returns.
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
};

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);

// ---- Window messages ----
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// Not queued like a posted message: TakePaintLocked makes it up from a window's update area, so it
// recurs until that area is validated.
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
// Ends a message loop: GetMessage returns 0 for it. It belongs to the thread rather than to a
// window, so no window procedure should wait for it.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_DELETEITEM = 0x002D;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELP = 0x0053;
constexpr UINT WM_NOTIFYFORMAT = 0x0055;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
// Arrives before WM_CREATE although its number is higher, just as WM_NCDESTROY comes after
// WM_DESTROY. Per-window data is best freed in WM_NCDESTROY, since messages can still arrive
// between the two.
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// A bound for filter ranges, not a message of its own. It equals WM_KEYDOWN, so a switch can't
// have a case for both.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MENUCHAR = 0x0120;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_UNINITMENUPOPUP = 0x0125;
constexpr UINT WM_MENUCOMMAND = 0x0126;
// The seven WM_CTLCOLOR numbers are consecutive, 0x0132 to 0x0138. This one alone has no OCM_
// counterpart below.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Unlike the button messages, its lParam holds screen coordinates. The distance is the signed high
// word of wParam, so cast HIWORD to SHORT.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
// WM_MOUSEHOVER and WM_MOUSELEAVE lie above this bound, so a filter from WM_MOUSEFIRST to
// WM_MOUSELAST leaves them out.
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
// Messages private to a window class run from here to just below WM_APP. The reflected OCM_
// numbers and the two WM_TK_ numbers share that range, so a class's own messages must keep clear
// of them.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Every window class answers this with its text form: wParam 0, lParam a
// std::string* to append the window's own lines to (children excluded).
constexpr UINT WM_TK_RENDERTEXT = 0x7FFF;
// Carries RunOnWindowThread's work; the window system runs it instead of the window
// procedure, so no class needs to know it.
constexpr UINT WM_TK_RUN = 0x7FFE;

// Reflected notifications: a parent sends a child's notification back to the child
// as the message plus OCM__BASE (see ReflectNotification in window.h).
constexpr UINT OCM__BASE = WM_USER + 0x1C00;
// OCM__BASE works out as 0x2000, so this is 0x2111, and subtracting the base gives back
// WM_COMMAND.
constexpr UINT OCM_COMMAND = OCM__BASE + WM_COMMAND;
constexpr UINT OCM_NOTIFY = OCM__BASE + WM_NOTIFY;
constexpr UINT OCM_DRAWITEM = OCM__BASE + WM_DRAWITEM;
constexpr UINT OCM_MEASUREITEM = OCM__BASE + WM_MEASUREITEM;
constexpr UINT OCM_DELETEITEM = OCM__BASE + WM_DELETEITEM;
constexpr UINT OCM_COMPAREITEM = OCM__BASE + WM_COMPAREITEM;
constexpr UINT OCM_HSCROLL = OCM__BASE + WM_HSCROLL;
constexpr UINT OCM_VSCROLL = OCM__BASE + WM_VSCROLL;
constexpr UINT OCM_CTLCOLOREDIT = OCM__BASE + WM_CTLCOLOREDIT;
constexpr UINT OCM_CTLCOLORLISTBOX = OCM__BASE + WM_CTLCOLORLISTBOX;
constexpr UINT OCM_CTLCOLORBTN = OCM__BASE + WM_CTLCOLORBTN;
constexpr UINT OCM_CTLCOLORDLG = OCM__BASE + WM_CTLCOLORDLG;
constexpr UINT OCM_CTLCOLORSCROLLBAR = OCM__BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT OCM_CTLCOLORSTATIC = OCM__BASE + WM_CTLCOLORSTATIC;
constexpr UINT OCM_PARENTNOTIFY = OCM__BASE + WM_PARENTNOTIFY;

// Notification codes common to the controls (NMHDR::code of WM_NOTIFY).
constexpr UINT NM_FIRST = 0u;
// Unsigned arithmetic wraps, so this is 0xFFFFFFFE, not a negative number. Counting down from zero
// keeps these codes away from small positive ones.
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
// The notification code of a click in WM_COMMAND (HIWORD of wParam), sent by buttons
// and toolbars alike.
constexpr WORD BN_CLICKED = 0;

// Image kinds of LoadImageA and STM_SETIMAGE.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;

// The longest path the file functions take, with its terminating NUL.
constexpr size_t MAX_PATH = 260;

// ---- Message parameters ----
// WM_ACTIVATE (LOWORD of wParam).
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
// Also an activation, so test for anything other than WA_INACTIVE rather than for WA_ACTIVE alone.
constexpr WORD WA_CLICKACTIVE = 2;
// WM_SIZE (wParam).
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;
// WM_SYSCOMMAND (wParam).
constexpr WPARAM SC_SIZE = 0xF000;
// The system uses the low four bits of wParam itself, so mask with 0xFFF0 before comparing: 0xF012
// becomes 0xF010, a move.
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_NEXTWINDOW = 0xF040;
constexpr WPARAM SC_PREVWINDOW = 0xF050;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
// Mouse message key flags (wParam).
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// WM_GETICON / WM_SETICON (wParam).
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

// ---- Window styles ----
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. A window with just a border also gives a non-zero
// result for style & WS_CAPTION, so compare the masked value with WS_CAPTION itself.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX. The bit marks
// grouping or tab order on a control in a dialog and a caption button on a framed window.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;
// Comes to 0x00CF0000. WS_OVERLAPPED adds nothing, being zero, and so can't be detected with a bit
// test.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
// Zero, like WS_EX_LTRREADING and WS_EX_RIGHTSCROLLBAR: it names the default and is recognised by
// the absence of the opposite bit, here WS_EX_RIGHT.
constexpr DWORD WS_EX_LEFT = 0x00000000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LTRREADING = 0x00000000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_RIGHTSCROLLBAR = 0x00000000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
// Comes to 0x188, which includes WS_EX_TOPMOST, so such a window also stays above ordinary ones.
constexpr DWORD WS_EX_PALETTEWINDOW = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;
constexpr UINT CS_DROPSHADOW = 0x00020000;

// The default position or size of CreateWindowExA.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ---- ShowWindow commands ----
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
// The SW_ values are a list, not bits, and must not be combined. Some share a number, as this one
// does with SW_SHOWNORMAL, so a switch can name just one of each pair.
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

// ---- SetWindowPos ----
constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO flags switch things off: passing 0 applies position, size and z-order alike, and a
// caller who wants just one of these must set the bits for the others.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

// Null, the same value as HWND_DESKTOP, so the meaning depends on the parameter: here a place in
// the z-order, there a parent or the screen.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(intptr_t{1});
// This and its neighbours are markers for the insert-after argument of SetWindowPos and do not
// identify a window.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t{-1});
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t{-2});
// Parent of message-only windows: never shown, never enumerated by EnumWindows.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(intptr_t{-3});
// PostMessageA / SendMessageA to every top-level window.
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(intptr_t{0xFFFF});
inline const HWND HWND_DESKTOP = nullptr;

// ---- GetWindowLongPtrA / SetWindowLongPtrA indices ----
// Non-negative indices address the cbWndExtra bytes of the window.
constexpr int GWLP_WNDPROC = -4;
// Negative, so that the predefined fields can't collide with offsets into the extra bytes, which
// start at 0.
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
// Offsets into a dialog window's extra bytes (pointer-sized slots).
constexpr int DWLP_MSGRESULT = 0;
// Derived from the type sizes, so the offsets follow the pointer width: 0, 8 and 16 with 8-byte
// pointers, 0, 4 and 8 with 4-byte ones. Use the names, not the numbers.
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(void*));

// ---- GetWindow / GetAncestor ----
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;
// A numbering of its own for GetAncestor: 1 means the parent here but GW_HWNDLAST to GetWindow,
// and the compiler won't notice a mix-up.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// ---- Virtual keys ('0'-'9' and 'A'-'Z' are their ASCII codes) ----
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_PRINT = 0x2A;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
// The ten keypad digits are consecutive, so key - VK_NUMPAD0 gives the digit: 0x65 yields 5. They
// differ from the codes of the digit row, which are the ASCII ones.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_NUMPAD1 = 0x61;
constexpr int VK_NUMPAD2 = 0x62;
constexpr int VK_NUMPAD3 = 0x63;
constexpr int VK_NUMPAD4 = 0x64;
constexpr int VK_NUMPAD5 = 0x65;
constexpr int VK_NUMPAD6 = 0x66;
constexpr int VK_NUMPAD7 = 0x67;
constexpr int VK_NUMPAD8 = 0x68;
constexpr int VK_NUMPAD9 = 0x69;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// The function keys are consecutive too: Fn is VK_F1 + n - 1, so F5 is 0x74.
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
// Key messages carry the side-neutral VK_SHIFT, VK_CONTROL and VK_MENU; the left and right codes
// are for key state queries.
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
// The character on the numbered OEM keys depends on the keyboard layout, so take text from WM_CHAR
// rather than from these codes.
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

// ---- Message retrieval and sending ----
constexpr UINT PM_NOREMOVE = 0x0000;
// Does not use up a WM_PAINT, which stays pending until the update area is validated.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
constexpr UINT SMTO_NOTIMEOUTIFNOTHUNG = 0x0008;
constexpr UINT SMTO_ERRORONEXIT = 0x0020;

// InSendMessageEx results.
constexpr DWORD ISMEX_NOSEND = 0x00000000;
constexpr DWORD ISMEX_SEND = 0x00000001;
constexpr DWORD ISMEX_NOTIFY = 0x00000002;
// A flag that can accompany ISMEX_SEND, giving 9. A sender is still blocked when ISMEX_SEND is set
// and this bit is not.
constexpr DWORD ISMEX_REPLIED = 0x00000008;

// Queue status bits (MsgWaitForMultipleObjects wake masks).
constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY;
// Comes to 0xBF and lacks QS_SENDMESSAGE; QS_ALLINPUT adds it, giving 0xFF. QS_ALLPOSTMESSAGE is
// in neither.
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr DWORD QS_ALLINPUT =
    QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE;

// Timer intervals are clamped to this range (milliseconds).
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
// The largest positive 32-bit signed value, close to 25 days. At the other end, a request for 5 ms
// becomes 10.
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// ---- Waiting ----
constexpr DWORD INFINITE = 0xFFFFFFFF;
// The base of a range: subtract it from the result to get the index of the signalled handle. With
// at most 64 handles the indices end at 63, below WAIT_ABANDONED at 128.
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
// Has the same bits as INFINITE; one is a result and the other a timeout, so they don't meet.
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
// The exit code reported for a thread that is still running. A thread that returns 259 itself
// can't be told from a running one by its exit code; wait on the handle instead.
constexpr DWORD STILL_ACTIVE = 259;

// ---- Error codes of the window system (GetLastError) ----
constexpr DWORD ERROR_MESSAGE_SYNC_ONLY = 1159;
// UpdateWindow sets this when IsWindow rejects the handle it was given.
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_INVALID_GW_COMMAND = 1443;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
