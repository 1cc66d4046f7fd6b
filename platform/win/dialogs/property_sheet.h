// Property sheets: PropertySheetA runs a modal "#32770" sheet window holding OK and
// Cancel (and Apply unless PSH_NOAPPLYNOW) and one child dialog per page, created from
// the page's template the first time the page is shown (WS_CHILD | DS_CONTROL, with
// WM_INITDIALOG's lParam pointing to the sheet's copy of the PROPSHEETPAGEA). There is
// no tab control window: the sheet paints its row of tabs itself (the current one
// raised and open into the panel around the page), lists the tab titles in its text
// rendering, and a tab is chosen with a click on it or with PSM_SETCURSEL.
//
// Page changes: PSN_KILLACTIVE to the page being left (a page that answers TRUE in
// DWLP_MSGRESULT stays), then the new page is shown and gets PSN_SETACTIVE. OK: the
// kill-active step, then PSN_APPLY (PSHNOTIFY::lParam TRUE) to every page created so
// far, in order; PSNRET_INVALID makes that page current and keeps the sheet open,
// PSNRET_INVALID_NOCHANGEPAGE keeps it open on the current page. Cancel:
// PSN_QUERYCANCEL to the current page (TRUE keeps the sheet open), then PSN_RESET to
// every created page. PropertySheetA returns 1 after OK, 0 after Cancel, -1 on error.
// Wizard and modeless sheets are not provided.
#pragma once

#include "platform/win/dialogs/dialog.h"
#include "platform/win/window.h"

struct PSP;
using HPROPSHEETPAGE = PSP*;

struct PROPSHEETPAGEA;
using LPFNPSPCALLBACKA = UINT (*)(HWND, UINT, PROPSHEETPAGEA*);

struct PROPSHEETPAGEA {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCSTR pszTemplate;
    const DialogTemplate* pResource;  // with PSP_DLGINDIRECT
  };
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszTitle;  // with PSP_USETITLE: the tab's title (a string or MAKEINTRESOURCEA id)
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKA pfnCallback;  // with PSP_USECALLBACK
  UINT* pcRefParent;
  LPCSTR pszHeaderTitle;
  LPCSTR pszHeaderSubTitle;
};
using LPCPROPSHEETPAGEA = const PROPSHEETPAGEA*;

using PFNPROPSHEETCALLBACK = int (*)(HWND, UINT, LPARAM);

struct PROPSHEETHEADERA {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCSTR pszIcon;
  };
  LPCSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCSTR pStartPage;  // with PSH_USEPSTARTPAGE: the title of the first page shown
  };
  union {
    LPCPROPSHEETPAGEA ppsp;  // with PSH_PROPSHEETPAGE
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;  // with PSH_USECALLBACK
};
using LPCPROPSHEETHEADERA = const PROPSHEETHEADERA*;

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;
constexpr DWORD PSP_USEHICON = 0x0002;
constexpr DWORD PSP_USEICONID = 0x0004;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr DWORD PSP_USEREFPARENT = 0x0040;
constexpr DWORD PSP_USECALLBACK = 0x0080;

constexpr UINT PSPCB_ADDREF = 0;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;
constexpr DWORD PSH_USEHICON = 0x0002;
constexpr DWORD PSH_USEICONID = 0x0004;
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
constexpr DWORD PSH_WIZARD = 0x0020;
constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_USECALLBACK = 0x0100;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;

// PFNPROPSHEETCALLBACK messages: PSCB_PRECREATE with lParam the sheet's DialogTemplate*,
// PSCB_INITIALIZED once the sheet window exists.
constexpr UINT PSCB_INITIALIZED = 1;
constexpr UINT PSCB_PRECREATE = 2;

constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
constexpr UINT PSM_ADDPAGE = WM_USER + 103;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_SETTITLEA = WM_USER + 111;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr UINT PSM_HWNDTOINDEX = WM_USER + 129;
constexpr UINT PSM_INDEXTOHWND = WM_USER + 130;
constexpr UINT PSM_PAGETOINDEX = WM_USER + 131;
constexpr UINT PSM_INDEXTOPAGE = WM_USER + 132;
// This platform's own: the title of tab wParam into the std::string* in lParam; TRUE
// for an existing tab (the automation picks tabs by their titles with it).
constexpr UINT PSM_TK_GETTABTITLE = WM_USER + 190;

constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;

constexpr int ID_APPLY_NOW = 0x3021;

constexpr UINT PSN_FIRST = 0u - 200u;
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};

// Copies the page description (dwSize bytes, so callers may append data of their
// own); PSP_USECALLBACK pages get PSPCB_ADDREF now and PSPCB_RELEASE when destroyed.
HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Runs the sheet modally on the calling thread; the pages given as handles are
// destroyed with it, as in Win32.
INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header);

inline BOOL PropSheet_SetCurSel(HWND sheet, HPROPSHEETPAGE page, int index) {
  return static_cast<BOOL>(SendMessageA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(page)));
}
inline HWND PropSheet_GetCurrentPageHwnd(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}
inline void PropSheet_Changed(HWND sheet, HWND page) {
  SendMessageA(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}
inline void PropSheet_PressButton(HWND sheet, int button) {
  SendMessageA(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}
