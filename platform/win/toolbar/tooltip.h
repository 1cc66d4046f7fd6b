// The tool tip control ("tooltips_class32"): a window that holds one text per tool (a
// window, or an id within a window) and asks the tool's window for texts it was not
// given. Nothing pops up; the automation "hovers" a tool with ToolTipTextFor, which
// gets the text exactly as a shown tip would.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/win_types.h"

inline constexpr char TOOLTIPS_CLASSA[] = "tooltips_class32";

// Window styles.
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;

// TOOLINFOA::uFlags, and TTF_DI_SETITEM in NMTTDISPINFOA::uFlags.
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr UINT TTF_PARSELINKS = 0x1000;
constexpr UINT TTF_DI_SETITEM = 0x8000;

// A tool's text that is asked for with TTN_GETDISPINFOA each time it is needed.
inline const LPSTR LPSTR_TEXTCALLBACKA = reinterpret_cast<LPSTR>(intptr_t{-1});

struct TOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;       // the window that owns the tool and answers its text requests
  UINT_PTR uId;    // the tool's id within hwnd (with TTF_IDISHWND: the tool's window)
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;  // text, LPSTR_TEXTCALLBACKA, or NULL
  LPARAM lParam;
  void* lpReserved;
};
using LPTOOLINFOA = TOOLINFOA*;
// The smallest cbSize accepted: the structure up to and including lpszText.
constexpr UINT TTTOOLINFOA_V1_SIZE = offsetof(TOOLINFOA, lParam);

// Messages. TTM_ADDTOOLA copies the text (or keeps the callback marker); TTM_DELTOOLA
// removes the tool named by hwnd and uId; TTM_GETTEXTA copies the stored text of that
// tool into lpszText (wParam: the buffer's size in characters, 0 for the classic 80),
// "" for a callback tool; TTM_UPDATETIPTEXTA replaces the text; TTM_GETTOOLCOUNT counts.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOLA = WM_USER + 4;
constexpr UINT TTM_DELTOOLA = WM_USER + 5;
constexpr UINT TTM_GETTOOLINFOA = WM_USER + 8;
constexpr UINT TTM_GETTEXTA = WM_USER + 11;
constexpr UINT TTM_UPDATETIPTEXTA = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;

// Notifications sent to the tool's window.
constexpr UINT TTN_FIRST = 0u - 520u;
constexpr UINT TTN_LAST = 0u - 549u;
constexpr UINT TTN_GETDISPINFOA = TTN_FIRST - 0;
constexpr UINT TTN_NEEDTEXTA = TTN_GETDISPINFOA;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// The text request: hdr.hwndFrom is the tool tip, hdr.idFrom the tool's uId. The
// answer is lpszText (pointing at szText, which starts empty, or at any string that
// lives until the call returns); TTF_DI_SETITEM in uFlags keeps the answer as the
// tool's text, so it is not asked for again.
struct NMTTDISPINFOA {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using LPNMTTDISPINFOA = NMTTDISPINFOA*;
using TOOLTIPTEXTA = NMTTDISPINFOA;

// Registers "tooltips_class32" (harmless when already registered).
void RegisterToolTipClass();

// The text the tool (owner, id) of `tooltip` shows: its stored text, or for a callback
// tool the answer to TTN_GETDISPINFOA, asked of `owner` on the tool tip's thread. ""
// when the tool tip or the tool does not exist or the answer is no text. Any thread.
std::string ToolTipTextFor(HWND tooltip, HWND owner, UINT_PTR id);
