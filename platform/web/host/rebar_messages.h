// The messages of the rebar control ("ReBarWindow32") that hosts toolbar bands, with
// their customary numbers and the band description they carry. The browser's frame
// implements the control; the extension host inserts and removes bands through it.
#pragma once

#include "platform/win/win_types.h"

inline constexpr char REBARCLASSNAMEA[] = "ReBarWindow32";

// wParam: the index to insert at (-1: at the end); lParam: REBARBANDINFOA*. TRUE on success.
constexpr UINT RB_INSERTBANDA = WM_USER + 1;
// wParam: the band's index. TRUE on success.
constexpr UINT RB_DELETEBAND = WM_USER + 2;
// wParam: the band's index; lParam: REBARBANDINFOA* with the fields of fMask to change.
constexpr UINT RB_SETBANDINFOA = WM_USER + 6;
constexpr UINT RB_GETBANDCOUNT = WM_USER + 12;
// wParam: a band's wID. Its index, or -1.
constexpr UINT RB_IDTOINDEX = WM_USER + 16;
// wParam: the band's index; lParam: REBARBANDINFOA* to fill for fMask.
constexpr UINT RB_GETBANDINFOA = WM_USER + 29;
// wParam: the band's index; lParam: TRUE shows, FALSE hides.
constexpr UINT RB_SHOWBAND = WM_USER + 35;

// REBARBANDINFOA::fMask: which fields are meant.
constexpr UINT RBBIM_STYLE = 0x0001;
constexpr UINT RBBIM_COLORS = 0x0002;
constexpr UINT RBBIM_TEXT = 0x0004;
constexpr UINT RBBIM_IMAGE = 0x0008;
constexpr UINT RBBIM_CHILD = 0x0010;
constexpr UINT RBBIM_CHILDSIZE = 0x0020;
constexpr UINT RBBIM_SIZE = 0x0040;
constexpr UINT RBBIM_BACKGROUND = 0x0080;
constexpr UINT RBBIM_ID = 0x0100;
constexpr UINT RBBIM_IDEALSIZE = 0x0200;
constexpr UINT RBBIM_LPARAM = 0x0400;
constexpr UINT RBBIM_HEADERSIZE = 0x0800;

// REBARBANDINFOA::fStyle.
constexpr UINT RBBS_BREAK = 0x0001;
constexpr UINT RBBS_FIXEDSIZE = 0x0002;
constexpr UINT RBBS_CHILDEDGE = 0x0004;
constexpr UINT RBBS_HIDDEN = 0x0008;
constexpr UINT RBBS_NOVERT = 0x0010;
constexpr UINT RBBS_FIXEDBMP = 0x0020;
constexpr UINT RBBS_VARIABLEHEIGHT = 0x0040;
constexpr UINT RBBS_GRIPPERALWAYS = 0x0080;
constexpr UINT RBBS_NOGRIPPER = 0x0100;
constexpr UINT RBBS_USECHEVRON = 0x0200;
constexpr UINT RBBS_HIDETITLE = 0x0400;
constexpr UINT RBBS_TOPALIGN = 0x0800;

struct REBARBANDINFOA {
  UINT cbSize;  // sizeof(REBARBANDINFOA)
  UINT fMask;
  UINT fStyle;
  COLORREF clrFore;
  COLORREF clrBack;
  LPSTR lpText;
  UINT cch;
  int iImage;
  HWND hwndChild;  // the band's window, which the rebar makes its child
  UINT cxMinChild;
  UINT cyMinChild;
  UINT cx;
  HBITMAP hbmBack;
  UINT wID;
  UINT cyChild;
  UINT cyMaxChild;
  UINT cyIntegral;
  UINT cxIdeal;
  LPARAM lParam;
  UINT cxHeader;
};
using LPREBARBANDINFOA = REBARBANDINFOA*;
