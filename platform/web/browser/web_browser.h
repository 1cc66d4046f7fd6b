// The browser's automation surface: IWebBrowser → IWebBrowserApp → IWebBrowser2 (dual
// interfaces with their customary IIDs, DISPIDs and method order), the event interface
// DWebBrowserEvents2 with its DISPIDs, the service id SID_SWebBrowserApp, and
// OpenBrowserWindow, which starts a browser window on a user-interface thread of its own.
//
// Threads: a browser object belongs to its window's thread. Its methods may be called
// from any thread all the same: a call from another thread is carried to the window's
// thread with SendMessage and returns when it has run there. Events are fired on the
// window's thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/interface_description.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"
#include "platform/win/win_types.h"

using SHANDLE_PTR = LONG_PTR;

#ifndef TAVISKO_READYSTATE_DEFINED
#define TAVISKO_READYSTATE_DEFINED
enum READYSTATE : int32_t {
  READYSTATE_UNINITIALIZED = 0,
  READYSTATE_LOADING = 1,
  READYSTATE_LOADED = 2,
  READYSTATE_INTERACTIVE = 3,
  READYSTATE_COMPLETE = 4,
};
#endif

// Navigate's Flags (BrowserNavConstants).
constexpr int32_t navOpenInNewWindow = 0x1;
constexpr int32_t navNoHistory = 0x2;
constexpr int32_t navNoReadFromCache = 0x4;
constexpr int32_t navNoWriteToCache = 0x8;

// CommandStateChange's Command.
constexpr int32_t CSC_UPDATECOMMANDS = -1;
constexpr int32_t CSC_NAVIGATEFORWARD = 1;
constexpr int32_t CSC_NAVIGATEBACK = 2;

struct IWebBrowser : IDispatch {
  static constexpr IID kIid = {0xEAB22AC1, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};
  using Base = IDispatch;

  virtual HRESULT GoBack() = 0;
  virtual HRESULT GoForward() = 0;
  virtual HRESULT GoHome() = 0;
  virtual HRESULT GoSearch() = 0;
  // Flags, TargetFrameName, PostData and Headers are optional (null, VT_EMPTY or
  // VT_ERROR/DISP_E_PARAMNOTFOUND). Starts the navigation and returns; the events
  // tell its progress.
  virtual HRESULT Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                           VARIANT* Headers) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT Refresh2(VARIANT* Level) = 0;
  virtual HRESULT Stop() = 0;
  // The object that offers the browser's events (the top-level browser).
  virtual HRESULT get_Application(IDispatch** ppDisp) = 0;
  virtual HRESULT get_Parent(IDispatch** ppDisp) = 0;
  virtual HRESULT get_Container(IDispatch** ppDisp) = 0;
  // The current document (an IHTMLDocument2) or null with S_FALSE before the first
  // navigation has made one.
  virtual HRESULT get_Document(IDispatch** ppDisp) = 0;
  virtual HRESULT get_TopLevelContainer(VARIANT_BOOL* pBool) = 0;
  virtual HRESULT get_Type(BSTR* Type) = 0;
  virtual HRESULT get_Left(LONG* pl) = 0;
  virtual HRESULT put_Left(LONG Left) = 0;
  virtual HRESULT get_Top(LONG* pl) = 0;
  virtual HRESULT put_Top(LONG Top) = 0;
  virtual HRESULT get_Width(LONG* pl) = 0;
  virtual HRESULT put_Width(LONG Width) = 0;
  virtual HRESULT get_Height(LONG* pl) = 0;
  virtual HRESULT put_Height(LONG Height) = 0;
  // The page's title (its address when it has none).
  virtual HRESULT get_LocationName(BSTR* LocationName) = 0;
  virtual HRESULT get_LocationURL(BSTR* LocationURL) = 0;
  // True from the start of a navigation until its DocumentComplete.
  virtual HRESULT get_Busy(VARIANT_BOOL* pBool) = 0;
};

struct IWebBrowserApp : IWebBrowser {
  static constexpr IID kIid = {0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  using Base = IWebBrowser;

  // Fires OnQuit and closes the window; its thread then ends.
  virtual HRESULT Quit() = 0;
  virtual HRESULT ClientToWindow(int* pcx, int* pcy) = 0;
  virtual HRESULT PutProperty(BSTR Property, VARIANT vtValue) = 0;
  virtual HRESULT GetProperty(BSTR Property, VARIANT* pvtValue) = 0;
  virtual HRESULT get_Name(BSTR* Name) = 0;
  // The frame window ("IEFrame").
  virtual HRESULT get_HWND(SHANDLE_PTR* pHWND) = 0;
  virtual HRESULT get_FullName(BSTR* FullName) = 0;
  virtual HRESULT get_Path(BSTR* Path) = 0;
  virtual HRESULT get_Visible(VARIANT_BOOL* pBool) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_StatusBar(VARIANT_BOOL* pBool) = 0;
  virtual HRESULT put_StatusBar(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_StatusText(BSTR* StatusText) = 0;
  virtual HRESULT put_StatusText(BSTR StatusText) = 0;
  // 0: hidden, anything else: shown.
  virtual HRESULT get_ToolBar(int* Value) = 0;
  virtual HRESULT put_ToolBar(int Value) = 0;
  virtual HRESULT get_MenuBar(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_MenuBar(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_FullScreen(VARIANT_BOOL* pbFullScreen) = 0;
  virtual HRESULT put_FullScreen(VARIANT_BOOL bFullScreen) = 0;
};

struct IWebBrowser2 : IWebBrowserApp {
  static constexpr IID kIid = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};
  using Base = IWebBrowserApp;

  // URL: VT_BSTR (also by reference). The other arguments as for Navigate.
  virtual HRESULT Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                            VARIANT* Headers) = 0;
  // cmdID, cmdexecopt and *pcmdf are IOleCommandTarget's OLECMDID, OLECMDEXECOPT and
  // OLECMDF values.
  virtual HRESULT QueryStatusWB(int32_t cmdID, int32_t* pcmdf) = 0;
  virtual HRESULT ExecWB(int32_t cmdID, int32_t cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) = 0;
  // pvaClsid: the bar's class id as text ("{...}", VT_BSTR). pvarShow: VT_BOOL, shown
  // when left out. Tells the extension host of the window to show or hide the bar.
  virtual HRESULT ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) = 0;
  virtual HRESULT get_ReadyState(READYSTATE* plReadyState) = 0;
  virtual HRESULT get_Offline(VARIANT_BOOL* pbOffline) = 0;
  virtual HRESULT put_Offline(VARIANT_BOOL bOffline) = 0;
  virtual HRESULT get_Silent(VARIANT_BOOL* pbSilent) = 0;
  virtual HRESULT put_Silent(VARIANT_BOOL bSilent) = 0;
  virtual HRESULT get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) = 0;
  virtual HRESULT put_RegisterAsBrowser(VARIANT_BOOL bRegister) = 0;
  virtual HRESULT get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) = 0;
  virtual HRESULT put_RegisterAsDropTarget(VARIANT_BOOL bRegister) = 0;
  virtual HRESULT get_TheaterMode(VARIANT_BOOL* pbRegister) = 0;
  virtual HRESULT put_TheaterMode(VARIANT_BOOL bRegister) = 0;
  virtual HRESULT get_AddressBar(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_AddressBar(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_Resizable(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_Resizable(VARIANT_BOOL Value) = 0;
};

inline constexpr const IID& IID_IWebBrowser = IWebBrowser::kIid;
inline constexpr const IID& IID_IWebBrowserApp = IWebBrowserApp::kIid;
inline constexpr const IID& IID_IWebBrowser2 = IWebBrowser2::kIid;
// The service a site gives for its browser: QueryService(SID_SWebBrowserApp,
// IID_IWebBrowser2, ...).
inline constexpr const GUID& SID_SWebBrowserApp = IWebBrowserApp::kIid;

// The browser's events, reached only through IDispatch::Invoke on the sinks.
struct DWebBrowserEvents2 : IDispatch {
  static constexpr IID kIid = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
  using Base = IDispatch;
};
inline constexpr const IID& DIID_DWebBrowserEvents2 = DWebBrowserEvents2::kIid;

// DISPIDs of DWebBrowserEvents2. Arguments as the events pass them (first parameter
// first; Invoke receives them in reverse):
//   BeforeNavigate2(IDispatch* pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
//                   VARIANT* PostData, VARIANT* Headers, VARIANT_BOOL* Cancel)
//     each VARIANT* as VT_BYREF | VT_VARIANT, Cancel as VT_BYREF | VT_BOOL: a sink that
//     sets *Cancel to VARIANT_TRUE stops the navigation before anything is fetched.
//   NavigateComplete2(IDispatch* pDisp, VARIANT* URL), DocumentComplete(IDispatch* pDisp,
//     VARIANT* URL): pDisp is the browser of the frame or of the top level; frames
//     complete before the top level.
//   CommandStateChange(long Command, VARIANT_BOOL Enable), StatusTextChange(BSTR Text),
//   TitleChange(BSTR Text), ProgressChange(long Progress, long ProgressMax),
//   DownloadBegin(), DownloadComplete(), OnQuit().
constexpr DISPID DISPID_STATUSTEXTCHANGE = 102;
constexpr DISPID DISPID_QUIT = 103;
constexpr DISPID DISPID_DOWNLOADCOMPLETE = 104;
constexpr DISPID DISPID_COMMANDSTATECHANGE = 105;
constexpr DISPID DISPID_DOWNLOADBEGIN = 106;
constexpr DISPID DISPID_NEWWINDOW = 107;
constexpr DISPID DISPID_PROGRESSCHANGE = 108;
constexpr DISPID DISPID_WINDOWMOVE = 109;
constexpr DISPID DISPID_WINDOWRESIZE = 110;
constexpr DISPID DISPID_WINDOWACTIVATE = 111;
constexpr DISPID DISPID_PROPERTYCHANGE = 112;
constexpr DISPID DISPID_TITLECHANGE = 113;
constexpr DISPID DISPID_TITLEICONCHANGE = 114;
constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;
constexpr DISPID DISPID_NEWWINDOW2 = 251;
constexpr DISPID DISPID_NAVIGATECOMPLETE2 = 252;
constexpr DISPID DISPID_ONQUIT = 253;
constexpr DISPID DISPID_ONVISIBLE = 254;
constexpr DISPID DISPID_ONTOOLBAR = 255;
constexpr DISPID DISPID_ONMENUBAR = 256;
constexpr DISPID DISPID_ONSTATUSBAR = 257;
constexpr DISPID DISPID_ONFULLSCREEN = 258;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;
constexpr DISPID DISPID_ONTHEATERMODE = 260;
constexpr DISPID DISPID_ONADDRESSBAR = 261;
constexpr DISPID DISPID_WINDOWSETRESIZABLE = 262;
constexpr DISPID DISPID_WINDOWCLOSING = 263;
constexpr DISPID DISPID_NAVIGATEERROR = 271;

// The descriptions that serve IDispatch, type information and registration.
extern const InterfaceDescription kWebBrowser2Description;
extern const InterfaceDescription kWebBrowserEvents2Description;

// A browser window as its opener sees it. `browser` holds one reference; `thread` is
// signalled when the window's thread has ended (close it with CloseHandle).
struct BrowserWindow {
  HWND frame = nullptr;
  DWORD thread_id = 0;
  HANDLE thread = nullptr;
  ComPtr<IWebBrowser2> browser;
};

// Starts a user-interface thread, creates on it a frame window (class "IEFrame") with
// its bars, rebar, explorer-bar area, status bar and document area, and the browser
// object; lets the window's extension host load the extensions; then, when `url` is
// not empty, starts navigating to it. Returns once the window exists (the navigation
// goes on). The thread runs its message loop until the window is closed (Quit or
// WM_CLOSE). E_FAIL when the window could not be made.
HRESULT OpenBrowserWindow(std::string_view url, BrowserWindow* window);
