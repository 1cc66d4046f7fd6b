// Menus: HMENU handles with their items, the menu functions, and popup menus tracked
// as a modal wait (TrackPopupMenu). Every function may be called from any thread; a
// menu's items are guarded by one lock, so a menu built on one thread can be read on
// another. Handles are looked up in a table: a destroyed or made-up HMENU makes the
// call fail with ERROR_INVALID_MENU_HANDLE, it is never dereferenced.
//
// Items are addressed MF_BYCOMMAND (the first item with that id, searching sub-menus
// depth first, as the original platform does) or MF_BYPOSITION (zero-based, in the given menu only).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/win_types.h"

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

// Flags of AppendMenuA, InsertMenuA, ModifyMenuA, CheckMenuItem, EnableMenuItem, ...
constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_DEFAULT = 0x1000;

// MENUITEMINFOA::fMask.
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;

// MENUITEMINFOA::fType.
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFT_SEPARATOR = 0x0800;

// MENUITEMINFOA::fState.
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_UNCHECKED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = 0x0003;
constexpr UINT MFS_CHECKED = 0x0008;
constexpr UINT MFS_HILITE = 0x0080;
constexpr UINT MFS_DEFAULT = 0x1000;

struct MENUITEMINFOA {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;  // the text; on reading, a buffer of cch bytes (or null to ask the length)
  UINT cch;
  HBITMAP hbmpItem;
};
using LPMENUITEMINFOA = MENUITEMINFOA*;
using LPCMENUITEMINFOA = const MENUITEMINFOA*;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and, recursively, the sub-menus its items hold.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);

// uIDNewItem is the command id, or the sub-menu's HMENU with MF_POPUP; lpNewItem the text
// (ignored for MF_SEPARATOR).
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// Inserts before the item named by uPosition (by command or position); with MF_BYPOSITION
// a position of -1 or past the end appends.
BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// DeleteMenu destroys the item's sub-menu; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

BOOL InsertMenuItemA(HMENU hmenu, UINT item, BOOL fByPosition, LPCMENUITEMINFOA lpmi);
BOOL GetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPosition, LPMENUITEMINFOA lpmii);
BOOL SetMenuItemInfoA(HMENU hmenu, UINT item, BOOL fByPositon, LPCMENUITEMINFOA lpmii);

// Return the previous MF_CHECKED / MF_GRAYED|MF_DISABLED bits, or -1 when there is no
// such item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);

// -1 for a bad handle.
int GetMenuItemCount(HMENU hMenu);
// The command id of the item at nPos; -1 for a sub-menu item or no item.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// The sub-menu of the item at nPos, null when it has none.
HMENU GetSubMenu(HMENU hMenu, int nPos);
// Copies at most cchMax - 1 bytes and a NUL; returns the bytes copied. With a null
// lpString, returns the text's length.
int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
// The item's MF_* flags; for a sub-menu item the sub-menu's item count is in the high
// byte and MF_POPUP is set. -1 when there is no such item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);

// The text form of a menu, one line per item: "---" for a separator, "[x] " before a
// checked item, " (disabled)" after a grayed or disabled one, " >" after an item that
// opens a sub-menu, whose items follow indented by two more spaces. Empty for a bad
// handle.
std::string MenuText(HMENU hMenu);

// ---- Popup menus ----
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_RECURSE = 0x0001;

constexpr DWORD ERROR_POPUP_ALREADY_ACTIVE = 1446;

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// The window class of a tracked menu.
constexpr const char kMenuWindowClass[] = "#32768";

// Shows hMenu at (x, y) (screen coordinates; TPM_*ALIGN says which corner that is)
// and waits, running the thread's messages, until an item is chosen or the menu is
// dismissed. Before that the owner hWnd gets WM_INITMENUPOPUP (wParam the menu,
// lParam 0). The menu is a "#32768" window owned by hWnd's top-level window; it is
// announced with AnnounceModal so that whoever plays the user answers it with the
// messages below. With TPM_RETURNCMD the result is the chosen command id, 0 when
// dismissed; otherwise TRUE, and a chosen item is posted to hWnd as
// WM_COMMAND(MAKEWPARAM(id, 0), 0). TPM_NONOTIFY sends neither WM_INITMENUPOPUP nor
// WM_COMMAND. FALSE (0) for a bad menu or window, and with ERROR_POPUP_ALREADY_ACTIVE
// while this thread tracks another menu, unless TPM_RECURSE. rcExclude is not used:
// there is no screen whose edge would push the menu over the rectangle.
BOOL TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hwnd, LPTPMPARAMS lptpm);
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                    const RECT* prcRect);

// Messages of the "#32768" window, for playing the user.
// The menu being tracked (LRESULT is the HMENU).
constexpr UINT MN_GETHMENU = 0x01E1;
// Opens the sub-menu of the item at position wParam of menu lParam (the tracked menu
// or an open sub-menu), closing sub-menus opened below lParam before; the owner gets
// WM_INITMENUPOPUP(sub-menu, MAKELPARAM(position, FALSE)). Returns the sub-menu's
// HMENU, 0 when the item holds none or is disabled.
constexpr UINT MN_TK_OPENSUBMENU = WM_USER + 1;
// Chooses the item at position wParam of menu lParam (the tracked menu or an open
// sub-menu), which ends the menu with its command id. Returns FALSE, and the menu stays
// open, for a separator, a sub-menu item or a disabled item.
constexpr UINT MN_TK_CHOOSEITEM = WM_USER + 2;
// Also understood: WM_KEYDOWN VK_ESCAPE closes the innermost open sub-menu, or
// dismisses the menu when none is open; WM_CANCELMODE dismisses it.
