// The browser object: IWebBrowser2 of a window's top level or of one of its frames, the
// events of DWebBrowserEvents2 (offered by the top-level object, for its frames too)
// and IServiceProvider for SID_SWebBrowserApp. Internal to the browser; the public
// surface is web_browser.h.
//
// Threads: the object's state belongs to its window's thread. Interface methods called
// from another thread are run there through SendMessage (see OnUiThread); the other
// members are for the window's thread only.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/connection_point.h"
#include "platform/web/browser/page_engine.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/host/extension_contracts.h"

class BrowserFrame;

class WebBrowser final : public ComObject<IWebBrowser2, IConnectionPointContainer, IServiceProvider> {
 public:
  // The browser of the window `frame`, made on the window's thread.
  static ComPtr<WebBrowser> MakeTopLevel(BrowserFrame* frame, HWND frame_window);

  // ---- For the window's thread ----
  // Posts the navigation to `url` to the window's thread; it runs from the message loop.
  HRESULT StartNavigation(std::string url);
  // The navigation itself: BeforeNavigate2 (a sink may cancel it), the window's page
  // engine loads the page, every frame is loaded into a browser of its own (each
  // completing, NavigateComplete2 then DocumentComplete, in document order), then this
  // browser's NavigateComplete2 and DocumentComplete. A failed fetch shows an error page
  // and still completes. False when cancelled or when the window closed meanwhile.
  bool Load(const std::string& url);
  // The window is going: FireQuit, then (once the extensions have let go) Shutdown,
  // which drops documents and frames and forgets the window. Calls after it fail with
  // E_FAIL.
  void FireQuit();
  void Shutdown();
  // The document's text as the document area shows it, frames included.
  std::string RenderDocumentText() const;
  // Paints the document, frames included, into `area` of `dc`; only the page's white
  // before a page is loaded.
  void PaintDocument(HDC dc, const RECT& area) const;
  // Sets the status bar's text and fires StatusTextChange.
  void SetStatusText(const std::string& text);

  // ---- IDispatch ----
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  // ---- IWebBrowser ----
  HRESULT GoBack() override { return E_NOTIMPL; }
  HRESULT GoForward() override { return E_NOTIMPL; }
  HRESULT GoHome() override { return E_NOTIMPL; }
  HRESULT GoSearch() override { return E_NOTIMPL; }
  HRESULT Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                   VARIANT* Headers) override;
  HRESULT Refresh() override { return E_NOTIMPL; }
  HRESULT Refresh2(VARIANT* Level) override { return E_NOTIMPL; }
  HRESULT Stop() override { return E_NOTIMPL; }
  HRESULT get_Application(IDispatch** ppDisp) override;
  HRESULT get_Parent(IDispatch** ppDisp) override { return E_NOTIMPL; }
  HRESULT get_Container(IDispatch** ppDisp) override { return E_NOTIMPL; }
  HRESULT get_Document(IDispatch** ppDisp) override;
  HRESULT get_TopLevelContainer(VARIANT_BOOL* pBool) override { return E_NOTIMPL; }
  HRESULT get_Type(BSTR* Type) override { return E_NOTIMPL; }
  HRESULT get_Left(LONG* pl) override { return E_NOTIMPL; }
  HRESULT put_Left(LONG Left) override { return E_NOTIMPL; }
  HRESULT get_Top(LONG* pl) override { return E_NOTIMPL; }
  HRESULT put_Top(LONG Top) override { return E_NOTIMPL; }
  HRESULT get_Width(LONG* pl) override { return E_NOTIMPL; }
  HRESULT put_Width(LONG Width) override { return E_NOTIMPL; }
  HRESULT get_Height(LONG* pl) override { return E_NOTIMPL; }
  HRESULT put_Height(LONG Height) override { return E_NOTIMPL; }
  HRESULT get_LocationName(BSTR* LocationName) override;
  HRESULT get_LocationURL(BSTR* LocationURL) override;
  HRESULT get_Busy(VARIANT_BOOL* pBool) override;

  // ---- IWebBrowserApp ----
  HRESULT Quit() override;
  HRESULT ClientToWindow(int* pcx, int* pcy) override { return E_NOTIMPL; }
  HRESULT PutProperty(BSTR Property, VARIANT vtValue) override { return E_NOTIMPL; }
  HRESULT GetProperty(BSTR Property, VARIANT* pvtValue) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR* Name) override { return E_NOTIMPL; }
  HRESULT get_HWND(SHANDLE_PTR* pHWND) override;
  HRESULT get_FullName(BSTR* FullName) override { return E_NOTIMPL; }
  HRESULT get_Path(BSTR* Path) override { return E_NOTIMPL; }
  HRESULT get_Visible(VARIANT_BOOL* pBool) override;
  HRESULT put_Visible(VARIANT_BOOL Value) override;
  HRESULT get_StatusBar(VARIANT_BOOL* pBool) override;
  HRESULT put_StatusBar(VARIANT_BOOL Value) override;
  HRESULT get_StatusText(BSTR* StatusText) override;
  HRESULT put_StatusText(BSTR StatusText) override;
  HRESULT get_ToolBar(int* Value) override;
  HRESULT put_ToolBar(int Value) override;
  HRESULT get_MenuBar(VARIANT_BOOL* Value) override;
  HRESULT put_MenuBar(VARIANT_BOOL Value) override;
  HRESULT get_FullScreen(VARIANT_BOOL* pbFullScreen) override { return E_NOTIMPL; }
  HRESULT put_FullScreen(VARIANT_BOOL bFullScreen) override { return E_NOTIMPL; }

  // ---- IWebBrowser2 ----
  HRESULT Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                    VARIANT* Headers) override;
  HRESULT QueryStatusWB(int32_t cmdID, int32_t* pcmdf) override { return E_NOTIMPL; }
  HRESULT ExecWB(int32_t cmdID, int32_t cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) override { return E_NOTIMPL; }
  HRESULT ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) override;
  HRESULT get_ReadyState(READYSTATE* plReadyState) override;
  HRESULT get_Offline(VARIANT_BOOL* pbOffline) override { return E_NOTIMPL; }
  HRESULT put_Offline(VARIANT_BOOL bOffline) override { return E_NOTIMPL; }
  HRESULT get_Silent(VARIANT_BOOL* pbSilent) override { return E_NOTIMPL; }
  HRESULT put_Silent(VARIANT_BOOL bSilent) override { return E_NOTIMPL; }
  HRESULT get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) override { return E_NOTIMPL; }
  HRESULT put_RegisterAsBrowser(VARIANT_BOOL bRegister) override { return E_NOTIMPL; }
  HRESULT get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) override { return E_NOTIMPL; }
  HRESULT put_RegisterAsDropTarget(VARIANT_BOOL bRegister) override { return E_NOTIMPL; }
  HRESULT get_TheaterMode(VARIANT_BOOL* pbRegister) override { return E_NOTIMPL; }
  HRESULT put_TheaterMode(VARIANT_BOOL bRegister) override { return E_NOTIMPL; }
  HRESULT get_AddressBar(VARIANT_BOOL* Value) override;
  HRESULT put_AddressBar(VARIANT_BOOL Value) override;
  HRESULT get_Resizable(VARIANT_BOOL* Value) override;
  HRESULT put_Resizable(VARIANT_BOOL Value) override;

  // ---- IConnectionPointContainer ----
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

  // ---- IServiceProvider ----
  HRESULT QueryService(REFGUID guidService, REFIID riid, void** ppvObject) override;

 private:
  class Progress;
  // The browsers of a page's frames, in the page's order. Shared with a frame load under
  // way, which goes on filling its page's list should the page be replaced meanwhile.
  using FrameList = std::vector<ComPtr<WebBrowser>>;

  WebBrowser(BrowserFrame* frame, HWND frame_window, WebBrowser* top, int depth);
  ~WebBrowser() override;

  WebBrowser* Top() const { return top_.load(); }
  bool IsTopLevel() const { return Top() == this; }
  // Runs `call` on the window's thread and gives its result; RPC_E_DISCONNECTED when the
  // window is gone. `call` runs only while the window is open (else E_FAIL).
  HRESULT OnUiThread(const std::function<HRESULT()>& call);
  // The window's bars, for the bar properties; null once the window has gone.
  BrowserFrame* Frame() const;

  // Loads each frame of the current page into a browser of its own, entered in frames_.
  void LoadFrames();
  void DropDocument();
  // Fires BeforeNavigate2 with `browser` as the event's object; true when a sink cancelled.
  bool FireBeforeNavigate2(WebBrowser* browser, const std::string& url);
  void FireBrowserEvent(DISPID dispid, WebBrowser* browser, const std::string& url);
  void FireTextEvent(DISPID dispid, const std::string& text);
  void FireCommandStateChange(int32_t command, bool enable);
  bool WindowClosed() const { return Top() == nullptr || Top()->frame_ == nullptr; }

  BrowserFrame* frame_;      // top level only; null once the window has gone
  const HWND frame_window_;  // the window whose thread runs this object
  const DWORD thread_id_;
  // This for the top level. A frame's is set to null on the window's thread when the frame
  // is let go; the connection-point and service calls read it from any thread.
  std::atomic<WebBrowser*> top_;
  const int depth_;          // 0 for the top level, n for a frame n levels down

  std::string url_;
  std::string title_;
  std::shared_ptr<EnginePage> page_;
  std::shared_ptr<FrameList> frames_;
  bool busy_ = false;
  READYSTATE ready_state_ = READYSTATE_UNINITIALIZED;

  ConnectionPoint events_{this, DIID_DWebBrowserEvents2};
};
