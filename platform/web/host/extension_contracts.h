// The interfaces between the browser and the objects it hosts in-process: helper
// objects (IObjectWithSite), toolbar bands and explorer bars (IDeskBand with its bases
// IDockingWindow and IOleWindow, IInputObject, IPersistStream) and Tools-menu items
// (IOleCommandTarget); and what the browser gives them in return (IServiceProvider,
// IInputObjectSite). Names, identifiers, structure layouts and method order are the
// customary ones, so an extension written against them runs unchanged.
#pragma once

#include <cstdint>

#include "platform/base/basic_types.h"  // WCHAR, LARGE_INTEGER, ULARGE_INTEGER, FILETIME
#include "platform/com/persistence.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/win/win_types.h"

using REFGUID = const GUID&;

// ---- Services ----
struct IServiceProvider : IUnknown {
  static constexpr IID kIid = {0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
  using Base = IUnknown;

  // The object that offers service guidService, asked for riid.
  virtual HRESULT QueryService(REFGUID guidService, REFIID riid, void** ppvObject) = 0;
};
inline constexpr const IID& IID_IServiceProvider = IServiceProvider::kIid;

// ---- Sites ----
struct IObjectWithSite : IUnknown {
  static constexpr IID kIid = {0xFC4801A3, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};
  using Base = IUnknown;

  // A null site detaches the object.
  virtual HRESULT SetSite(IUnknown* pUnkSite) = 0;
  virtual HRESULT GetSite(REFIID riid, void** ppvSite) = 0;
};
inline constexpr const IID& IID_IObjectWithSite = IObjectWithSite::kIid;

struct IOleWindow : IUnknown {
  static constexpr IID kIid = {0x00000114, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IUnknown;

  virtual HRESULT GetWindow(HWND* phwnd) = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL fEnterMode) = 0;
};
inline constexpr const IID& IID_IOleWindow = IOleWindow::kIid;

// ---- Bands ----
struct IDockingWindow : IOleWindow {
  static constexpr IID kIid = {0x012DD920, 0x7B26, 0x11D0, {0x8C, 0xA9, 0x00, 0xA0, 0xC9, 0x2D, 0xBF, 0xE8}};
  using Base = IOleWindow;

  virtual HRESULT ShowDW(BOOL fShow) = 0;
  virtual HRESULT CloseDW(DWORD dwReserved) = 0;
  virtual HRESULT ResizeBorderDW(LPCRECT prcBorder, IUnknown* punkToolbarSite, BOOL fReserved) = 0;
};
inline constexpr const IID& IID_IDockingWindow = IDockingWindow::kIid;

// What GetBandInfo is asked for (dwMask) and fills in.
constexpr DWORD DBIM_MINSIZE = 0x0001;
constexpr DWORD DBIM_MAXSIZE = 0x0002;
constexpr DWORD DBIM_INTEGRAL = 0x0004;
constexpr DWORD DBIM_ACTUAL = 0x0008;
constexpr DWORD DBIM_TITLE = 0x0010;
constexpr DWORD DBIM_MODEFLAGS = 0x0020;
constexpr DWORD DBIM_BKCOLOR = 0x0040;

// dwModeFlags.
constexpr DWORD DBIMF_NORMAL = 0x0000;
constexpr DWORD DBIMF_FIXED = 0x0001;
constexpr DWORD DBIMF_FIXEDBMP = 0x0004;
constexpr DWORD DBIMF_VARIABLEHEIGHT = 0x0008;
constexpr DWORD DBIMF_UNDELETEABLE = 0x0010;
constexpr DWORD DBIMF_DEBOSSED = 0x0020;
constexpr DWORD DBIMF_BKCOLOR = 0x0040;
constexpr DWORD DBIMF_USECHEVRON = 0x0080;
constexpr DWORD DBIMF_BREAK = 0x0100;
constexpr DWORD DBIMF_ADDTOFRONT = 0x0200;
constexpr DWORD DBIMF_TOPALIGN = 0x0400;

// GetBandInfo's dwViewMode: how the band is laid out.
constexpr DWORD DBIF_VIEWMODE_NORMAL = 0x0000;
constexpr DWORD DBIF_VIEWMODE_VERTICAL = 0x0001;
constexpr DWORD DBIF_VIEWMODE_FLOATING = 0x0002;
constexpr DWORD DBIF_VIEWMODE_TRANSPARENT = 0x0004;

struct DESKBANDINFO {
  DWORD dwMask;
  POINTL ptMinSize;
  POINTL ptMaxSize;
  POINTL ptIntegral;  // the sizing step
  POINTL ptActual;
  WCHAR wszTitle[256];
  DWORD dwModeFlags;
  COLORREF crBkgnd;
};

struct IDeskBand : IDockingWindow {
  static constexpr IID kIid = {0xEB0FE172, 0x1A3A, 0x11D0, {0x89, 0xB3, 0x00, 0xA0, 0xC9, 0x0A, 0x90, 0xAC}};
  using Base = IDockingWindow;

  virtual HRESULT GetBandInfo(DWORD dwBandID, DWORD dwViewMode, DESKBANDINFO* pdbi) = 0;
};
inline constexpr const IID& IID_IDeskBand = IDeskBand::kIid;

// Component categories of bands: desk bands, vertical explorer bars, horizontal ones.
constexpr GUID CATID_DeskBand = {0x00021492, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID CATID_InfoBand = {0x00021493, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID CATID_CommBand = {0x00021494, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};

// ---- Keyboard focus between the browser and a band ----
struct IInputObject : IUnknown {
  static constexpr IID kIid = {0x68284FAA, 0x6A48, 0x11D0, {0x8C, 0x78, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xB4}};
  using Base = IUnknown;

  virtual HRESULT UIActivateIO(BOOL fActivate, MSG* pMsg) = 0;
  // S_OK when the object has the focus, else S_FALSE.
  virtual HRESULT HasFocusIO() = 0;
  // S_OK when the object used the message, else S_FALSE.
  virtual HRESULT TranslateAcceleratorIO(MSG* pMsg) = 0;
};
inline constexpr const IID& IID_IInputObject = IInputObject::kIid;

struct IInputObjectSite : IUnknown {
  static constexpr IID kIid = {0xF1DB8392, 0x7331, 0x11D0, {0x8C, 0x99, 0x00, 0xA0, 0xC9, 0x2D, 0xBF, 0xE8}};
  using Base = IUnknown;

  virtual HRESULT OnFocusChangeIS(IUnknown* punkObj, BOOL fSetFocus) = 0;
};
inline constexpr const IID& IID_IInputObjectSite = IInputObjectSite::kIid;

// ---- Commands ----
// OLECMD::cmdf.
constexpr DWORD OLECMDF_SUPPORTED = 0x01;
constexpr DWORD OLECMDF_ENABLED = 0x02;
constexpr DWORD OLECMDF_LATCHED = 0x04;
constexpr DWORD OLECMDF_NINCHED = 0x08;
constexpr DWORD OLECMDF_INVISIBLE = 0x10;
constexpr DWORD OLECMDF_DEFHIDEONCTXTMENU = 0x20;

// OLECMDTEXT::cmdtextf.
constexpr DWORD OLECMDTEXTF_NONE = 0;
constexpr DWORD OLECMDTEXTF_NAME = 1;
constexpr DWORD OLECMDTEXTF_STATUS = 2;

// Exec's nCmdexecopt.
constexpr DWORD OLECMDEXECOPT_DODEFAULT = 0;
constexpr DWORD OLECMDEXECOPT_PROMPTUSER = 1;
constexpr DWORD OLECMDEXECOPT_DONTPROMPTUSER = 2;
constexpr DWORD OLECMDEXECOPT_SHOWHELP = 3;

constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT OLECMDERR_E_DISABLED = static_cast<HRESULT>(0x80040101);
constexpr HRESULT OLECMDERR_E_UNKNOWNGROUP = static_cast<HRESULT>(0x80040104);

struct OLECMD {
  ULONG cmdID;
  DWORD cmdf;
};

// A variable-length structure: rgwz holds cwBuf characters.
struct OLECMDTEXT {
  DWORD cmdtextf;
  ULONG cwActual;
  ULONG cwBuf;
  WCHAR rgwz[1];
};

struct IOleCommandTarget : IUnknown {
  static constexpr IID kIid = {0xB722BCCB, 0x4E68, 0x101B, {0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70}};
  using Base = IUnknown;

  // pguidCmdGroup null: the standard command group.
  virtual HRESULT QueryStatus(const GUID* pguidCmdGroup, ULONG cCmds, OLECMD prgCmds[],
                              OLECMDTEXT* pCmdText) = 0;
  virtual HRESULT Exec(const GUID* pguidCmdGroup, DWORD nCmdID, DWORD nCmdexecopt, VARIANT* pvaIn,
                       VARIANT* pvaOut) = 0;
};
inline constexpr const IID& IID_IOleCommandTarget = IOleCommandTarget::kIid;

// The Extensions key's "Clsid" value of a menu item or button that runs a COM object
// (its ClsidExtension) through IOleCommandTarget.
constexpr CLSID CLSID_ToolbarExtExec = {0x1FBA04EE, 0x3024, 0x11D2, {0x8F, 0x1F, 0x00, 0x00, 0xF8, 0x7A, 0xBD, 0x16}};
