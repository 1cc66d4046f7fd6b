/*
 * Implements the browser object that automation callers and extensions drive, for a window's top
 * level and for the frames of its pages. Property and method calls validate their arguments on the
 * caller's thread, then do their work on the window's thread through OnUiThread. Navigate and
 * Navigate2 only queue a request; Load later does the work, firing events around the engine's page
 * load and calling itself for each frame. Frame browsers have no window pointer or event sinks of
 * their own in use: they reach both through the top-level object. Clearing that object's frame_
 * therefore marks the whole tree as closed, which is why Load tests WindowClosed after events that
 * may run foreign code.
 */
#include "platform/web/browser/browser_object.h"

#include "platform/base/text.h"
#include "platform/com/type_info.h"
#include "platform/web/browser/browser_frame.h"
#include "platform/web/browser/web_browser_dispatch.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/window.h"

namespace {

// Frames inside frames stop here, so a page that frames itself still completes.
constexpr int kMaxFrameDepth = 6;

// The result must not be passed to VariantClear, which would release a reference that was never
// taken.
VARIANT DispatchVariant(IWebBrowser2* browser) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = browser;  // borrowed for the call; the events pass it without a reference
  return v;
}

// Automation's true is -1, not 1, so a C++ bool or a Win32 BOOL cannot simply be stored in a
// VARIANT_BOOL.
VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// Each line of `text` (CR LF or LF ends) indented by `indent`.
std::string Indented(const std::string& text, const std::string& indent) {
  // With an indent of two spaces, "a\r\nb" becomes "  a\n  b\n": the last line gains a line end
  // even if it had none. A final line end adds no extra blank line, and empty text gives an empty
  // result.
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += indent + line + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

// The null `top` makes the constructor point top_ at the new object itself, which is what
// IsTopLevel tests.
ComPtr<WebBrowser> WebBrowser::MakeTopLevel(BrowserFrame* frame, HWND frame_window) {
  ComPtr<WebBrowser> browser;
  browser.Attach(new WebBrowser(frame, frame_window, nullptr, 0));
  return browser;
}

// The thread is taken from the window, not from the caller, so frames share the thread of the
// window they belong to. top_ is a plain pointer without a reference; DropDocument clears it in
// frames that are let go.
WebBrowser::WebBrowser(BrowserFrame* frame, HWND frame_window, WebBrowser* top, int depth)
    : frame_(frame),
      frame_window_(frame_window),
      thread_id_(GetWindowThreadProcessId(frame_window, nullptr)),
      top_(top ? top : this),
      depth_(depth) {}

WebBrowser::~WebBrowser() = default;

BrowserFrame* WebBrowser::Frame() const {
  WebBrowser* top = Top();
  return top ? top->frame_ : nullptr;
}

// On the window's thread the call runs directly. From another thread, SendMessageA blocks until
// the window procedure has run it, so `run` may capture locals by reference. The message's
// receiver expects exactly a std::function<void()>, hence the wrapper that stores the result in
// `hr`. If the message is never handled, `hr` keeps RPC_E_DISCONNECTED.
HRESULT WebBrowser::OnUiThread(const std::function<HRESULT()>& call) {
  if (GetCurrentThreadId() == thread_id_) return WindowClosed() ? E_FAIL : call();
  HRESULT hr = RPC_E_DISCONNECTED;
  std::function<void()> run = [&] { hr = WindowClosed() ? E_FAIL : call(); };
  SendMessageA(frame_window_, WM_TK_BROWSER_CALL, 0, reinterpret_cast<LPARAM>(&run));
  return hr;
}

// ---- Navigation ----

HRESULT WebBrowser::StartNavigation(std::string url) {
  BrowserFrame* frame = Frame();
  if (frame == nullptr) return E_FAIL;
  return frame->QueueNavigation(ComPtr<WebBrowser>(this), std::move(url)) ? S_OK : E_FAIL;
}

// The engine's progress in the window: the status bar tells what is loading.
class WebBrowser::Progress final : public NavigationProgress {
 public:
  explicit Progress(WebBrowser& browser) : browser_(browser) {}
  bool Loading(const std::string& url) override {
    // Setting the status text fires an event, and a sink may close the window in it, so the window
    // is tested afterwards. Load gives up when the engine returns no page.
    browser_.Top()->SetStatusText("Opening page " + url + "...");
    return !browser_.WindowClosed();
  }

 private:
  WebBrowser& browser_;
};

bool WebBrowser::Load(const std::string& url) {
  if (WindowClosed()) return false;
  // Sinks may close the window or navigate again while events are fired.
  ComPtr<WebBrowser> keep_this(this);
  WebBrowser* top = Top();
  ComPtr<WebBrowser> keep_top(top);

  // 1. Ask the sinks.
  if (top->FireBeforeNavigate2(this, url) || WindowClosed()) return false;
  busy_ = true;
  ready_state_ = READYSTATE_LOADING;
  if (IsTopLevel()) top->events_.FireEvent(DISPID_DOWNLOADBEGIN);

  // 2. The engine loads the page (an error page when it could not be fetched).
  Progress progress(*this);
  std::unique_ptr<EnginePage> page = Frame()->engine().Navigate(url, progress);
  if (!page) return false;
  // The old document is let go only once the new page is there. Its frames are detached first, so
  // a sink still holding one gets E_FAIL from it instead of reaching the window.
  DropDocument();
  page_ = std::move(page);
  // A fresh list is made because a frame load still running for the old page may hold the old one.
  frames_ = std::make_shared<FrameList>();
  url_ = url;
  title_ = page_->Title();

  // 3. Frames.
  LoadFrames();
  if (WindowClosed()) return false;

  // 4. Completion: this browser's frames have completed; now this browser.
  ready_state_ = READYSTATE_COMPLETE;
  busy_ = false;
  if (IsTopLevel()) top->events_.FireEvent(DISPID_DOWNLOADCOMPLETE);
  top->FireBrowserEvent(DISPID_NAVIGATECOMPLETE2, this, url);
  if (WindowClosed()) return false;
  if (IsTopLevel()) {
    Frame()->ShowLocation(url_, title_);
    // A page without a title is announced by its address, the same fallback as get_LocationName.
    FireTextEvent(DISPID_TITLECHANGE, title_.empty() ? url_ : title_);
    if (WindowClosed()) return false;
  }
  top->FireBrowserEvent(DISPID_DOCUMENTCOMPLETE, this, url);
  if (WindowClosed()) return false;
  if (IsTopLevel()) {
    // No history is kept, so back and forward stay disabled.
    FireCommandStateChange(CSC_NAVIGATEBACK, false);
    FireCommandStateChange(CSC_NAVIGATEFORWARD, false);
    if (!WindowClosed()) SetStatusText("Done");
  }
  return true;
}

void WebBrowser::LoadFrames() {
  // The top level has depth 0, so frames are made down to depth 6. A browser at depth 6 loads its
  // own page but none of that page's frames.
  if (depth_ >= kMaxFrameDepth) return;
  // Held here: the page may be replaced while a frame loads (a sink navigates again).
  std::shared_ptr<EnginePage> page = page_;
  std::shared_ptr<FrameList> frames = frames_;
  for (size_t i = 0; i < page->FrameCount(); ++i) {
    ComPtr<WebBrowser> frame;
    // A frame gets no BrowserFrame of its own and finds it through Top().
    frame.Attach(new WebBrowser(nullptr, frame_window_, Top(), depth_ + 1));
    // The frame is listed before it loads, so that DropDocument can detach it if the page is
    // replaced during the load.
    frames->push_back(frame);
    page->SetFrameBrowser(i, static_cast<IWebBrowser2*>(frame.Get()));
    std::string src = page->FrameAddress(i);
    // A frame without an address still loads a page, so it fires its events like the others.
    frame->Load(src.empty() ? "about:blank" : src);
    if (WindowClosed()) return;
    // The frame has no page when a sink cancelled its navigation; its content is then left unset.
    if (frame->page_) page->SetFrameContent(i, *frame->page_);
  }
}

// Works from the innermost frames outwards. Clearing top_ matters because outside code may hold a
// frame longer than the top level lives, and the pointer would otherwise dangle. A detached frame
// counts as closed.
void WebBrowser::DropDocument() {
  if (frames_) {
    for (ComPtr<WebBrowser>& frame : *frames_) {
      frame->DropDocument();
      frame->top_ = nullptr;
    }
  }
  frames_.reset();
  page_.reset();
}

// Does nothing for a frame, or once Shutdown has cleared frame_, so it has to run before Shutdown.
void WebBrowser::FireQuit() {
  if (IsTopLevel() && frame_ != nullptr) events_.FireEvent(DISPID_ONQUIT);
}

void WebBrowser::Shutdown() {
  DropDocument();
  busy_ = false;
  // From here on WindowClosed is true for this object, and OnUiThread answers E_FAIL without
  // running the call.
  frame_ = nullptr;
}

std::string WebBrowser::RenderDocumentText() const {
  if (!page_) return "";
  std::string text = "Page \"" + title_ + "\" " + url_ + "\n";
  // The empty indent is not pointless: it turns CR LF into LF and ends the last line, so a frame's
  // heading starts on a line of its own.
  text += Indented(page_->Text(), "");
  if (frames_) {
    // The indent adds up through the recursion: a frame's text is moved by two spaces, and that of
    // a frame inside it by four.
    for (const ComPtr<WebBrowser>& frame : *frames_) text += Indented(frame->RenderDocumentText(), "  ");
  }
  return text;
}

void WebBrowser::PaintDocument(HDC dc, const RECT& area) const {
  if (page_) {
    page_->Paint(dc, area);
  } else {
    FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
  }
}

void WebBrowser::SetStatusText(const std::string& text) {
  // There is one status bar per window, so a frame hands its text to the top level, which also
  // fires the event. A detached frame drops the text.
  if (!IsTopLevel()) {
    if (WebBrowser* top = Top()) top->SetStatusText(text);
    return;
  }
  if (frame_ == nullptr) return;
  frame_->SetStatusBarText(text);
  FireTextEvent(DISPID_STATUSTEXTCHANGE, text);
}

// ---- Events ----

bool WebBrowser::FireBeforeNavigate2(WebBrowser* browser, const std::string& url) {
  // A sink may replace the values; whatever they hold at the end is freed here.
  Variant url_value(url), flags(int32_t{0}), target_frame(""), post_data, headers("");
  VARIANT_BOOL cancel = VARIANT_FALSE;
  DispatchArguments args;
  // Arguments are added in the order of the event's signature, while DISPPARAMS stores them
  // reversed: a sink finds the cancel flag in rgvarg[0] and the browser in rgvarg[6].
  args.AddBorrowed(DispatchVariant(browser))
      .AddReference(url_value.Pointer())
      .AddReference(flags.Pointer())
      .AddReference(target_frame.Pointer())
      .AddReference(post_data.Pointer())
      .AddReference(headers.Pointer())
      .AddReference(&cancel);
  events_.FireEvent(DISPID_BEFORENAVIGATE2, args.Get());
  // Any nonzero value cancels. The flag is the only thing read back; an address the sink wrote
  // into url_value does not change what Load fetches.
  return cancel != VARIANT_FALSE;
}

void WebBrowser::FireBrowserEvent(DISPID dispid, WebBrowser* browser, const std::string& url) {
  Variant url_value(url);
  DispatchArguments args;
  // The address goes by reference to a VARIANT, unlike the plain string of the text events.
  args.AddBorrowed(DispatchVariant(browser)).AddReference(url_value.Pointer());
  events_.FireEvent(dispid, args.Get());
}

void WebBrowser::FireTextEvent(DISPID dispid, const std::string& text) {
  DispatchArguments args;
  args.Add(Variant(text));
  events_.FireEvent(dispid, args.Get());
}

void WebBrowser::FireCommandStateChange(int32_t command, bool enable) {
  DispatchArguments args;
  args.Add(Variant(command)).Add(Variant(enable));
  events_.FireEvent(DISPID_COMMANDSTATECHANGE, args.Get());
}

// ---- IDispatch ----

HRESULT WebBrowser::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo == nullptr) return E_POINTER;
  *pctinfo = 1;
  return S_OK;
}

HRESULT WebBrowser::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
  return DescribedTypeInfo(kWebBrowser2Description, iTInfo, ppTInfo);
}

HRESULT WebBrowser::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
  // Automation reserves this parameter, and it has to be IID_NULL.
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  return DescribedIDsOfNames(kWebBrowser2Description, rgszNames, cNames, rgDispId);
}

HRESULT WebBrowser::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  return InvokeWebBrowser2(this, dispIdMember, riid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

// ---- IWebBrowser ----

HRESULT WebBrowser::Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                             VARIANT* Headers) {
  if (URL == nullptr) return E_INVALIDARG;
  // The text is copied before the thread change, so the queued request does not depend on the
  // caller's BSTR.
  std::string url = Utf16ToUtf8(BstrView(URL));
  return OnUiThread([&] { return StartNavigation(url); });
}

HRESULT WebBrowser::Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                              VARIANT* Headers) {
  std::string url;
  if (!TextArgument(URL, &url)) return E_INVALIDARG;
  return OnUiThread([&] { return StartNavigation(url); });
}

HRESULT WebBrowser::get_Application(IDispatch** ppDisp) {
  if (ppDisp == nullptr) return E_POINTER;
  *ppDisp = nullptr;
  return OnUiThread([&] {
    // Top() cannot be null here, since OnUiThread has just checked it on this same thread. For a
    // frame this gives the window's top-level browser, with a reference the caller must release.
    WebBrowser* top = Top();
    top->AddRef();
    *ppDisp = static_cast<IWebBrowser2*>(top);
    return S_OK;
  });
}

HRESULT WebBrowser::get_Document(IDispatch** ppDisp) {
  if (ppDisp == nullptr) return E_POINTER;
  *ppDisp = nullptr;
  return OnUiThread([&] {
    // Before the first page is loaded this succeeds with S_FALSE and a null document, so callers
    // must test the pointer and not only SUCCEEDED.
    if (!page_) return S_FALSE;
    *ppDisp = ComPtr<IDispatch>(page_->DocumentObject()).Detach();
    return S_OK;
  });
}

HRESULT WebBrowser::get_LocationName(BSTR* LocationName) {
  if (LocationName == nullptr) return E_POINTER;
  *LocationName = nullptr;
  return OnUiThread([&] { return PutText(LocationName, title_.empty() ? url_ : title_); });
}

HRESULT WebBrowser::get_LocationURL(BSTR* LocationURL) {
  if (LocationURL == nullptr) return E_POINTER;
  *LocationURL = nullptr;
  return OnUiThread([&] { return PutText(LocationURL, url_); });
}

HRESULT WebBrowser::get_Busy(VARIANT_BOOL* pBool) {
  if (pBool == nullptr) return E_POINTER;
  return OnUiThread([&] {
    *pBool = ToVariantBool(busy_);
    return S_OK;
  });
}

// ---- IWebBrowserApp ----

HRESULT WebBrowser::Quit() {
  return OnUiThread([&] {
    // DestroyWindow works only on the thread that made the window. Called on a frame's browser,
    // this closes the whole window.
    DestroyWindow(frame_window_);
    return S_OK;
  });
}

HRESULT WebBrowser::get_HWND(SHANDLE_PTR* pHWND) {
  if (pHWND == nullptr) return E_POINTER;
  *pHWND = 0;
  // The handle never changes, but going through OnUiThread makes the call fail once the window is
  // closed instead of returning a stale handle.
  return OnUiThread([&] {
    *pHWND = reinterpret_cast<SHANDLE_PTR>(frame_window_);
    return S_OK;
  });
}

HRESULT WebBrowser::get_Visible(VARIANT_BOOL* pBool) {
  if (pBool == nullptr) return E_POINTER;
  return OnUiThread([&] {
    *pBool = ToVariantBool(IsWindowVisible(frame_window_));
    return S_OK;
  });
}

HRESULT WebBrowser::put_Visible(VARIANT_BOOL Value) {
  return OnUiThread([&] {
    ShowWindow(frame_window_, Value ? SW_SHOW : SW_HIDE);
    return S_OK;
  });
}

HRESULT WebBrowser::get_StatusBar(VARIANT_BOOL* pBool) {
  if (pBool == nullptr) return E_POINTER;
  return OnUiThread([&] {
    *pBool = ToVariantBool(Frame()->IsBarShown(Bar::kStatus));
    return S_OK;
  });
}

HRESULT WebBrowser::put_StatusBar(VARIANT_BOOL Value) {
  return OnUiThread([&] {
    Frame()->ShowBar(Bar::kStatus, Value != VARIANT_FALSE);
    return S_OK;
  });
}

HRESULT WebBrowser::get_StatusText(BSTR* StatusText) {
  if (StatusText == nullptr) return E_POINTER;
  *StatusText = nullptr;
  return OnUiThread([&] { return PutText(StatusText, Frame()->StatusText()); });
}

HRESULT WebBrowser::put_StatusText(BSTR StatusText) {
  std::string text = Utf16ToUtf8(BstrView(StatusText));
  return OnUiThread([&] {
    // Goes through SetStatusText, so text set by a caller also fires StatusTextChange, and a
    // frame's text lands in the window's one status bar.
    SetStatusText(text);
    return S_OK;
  });
}

// This property is an int, so true is 1 here and not VARIANT_TRUE.
HRESULT WebBrowser::get_ToolBar(int* Value) {
  if (Value == nullptr) return E_POINTER;
  return OnUiThread([&] {
    *Value = Frame()->IsBarShown(Bar::kTool) ? 1 : 0;
    return S_OK;
  });
}

HRESULT WebBrowser::put_ToolBar(int Value) {
  return OnUiThread([&] {
    Frame()->ShowBar(Bar::kTool, Value != 0);
    return S_OK;
  });
}

HRESULT WebBrowser::get_MenuBar(VARIANT_BOOL* Value) {
  if (Value == nullptr) return E_POINTER;
  return OnUiThread([&] {
    *Value = ToVariantBool(Frame()->IsBarShown(Bar::kMenu));
    return S_OK;
  });
}

HRESULT WebBrowser::put_MenuBar(VARIANT_BOOL Value) {
  return OnUiThread([&] {
    Frame()->ShowBar(Bar::kMenu, Value != VARIANT_FALSE);
    return S_OK;
  });
}

// ---- IWebBrowser2 ----

HRESULT WebBrowser::ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) {
  // Both arguments are turned into plain values on the caller's thread; the lambda touches none of
  // the caller's VARIANTs.
  std::string clsid;
  if (!TextArgument(pvaClsid, &clsid)) return E_INVALIDARG;
  bool show = BoolArgument(pvarShow, true);
  return OnUiThread([&] { return Frame()->ShowBrowserBar(clsid, show); });
}

HRESULT WebBrowser::get_ReadyState(READYSTATE* plReadyState) {
  if (plReadyState == nullptr) return E_POINTER;
  // The value belongs to this browser alone: a frame can be complete while the page around it is
  // still loading.
  return OnUiThread([&] {
    *plReadyState = ready_state_;
    return S_OK;
  });
}

HRESULT WebBrowser::get_AddressBar(VARIANT_BOOL* Value) {
  if (Value == nullptr) return E_POINTER;
  return OnUiThread([&] {
    *Value = ToVariantBool(Frame()->IsBarShown(Bar::kAddress));
    return S_OK;
  });
}

HRESULT WebBrowser::put_AddressBar(VARIANT_BOOL Value) {
  return OnUiThread([&] {
    Frame()->ShowBar(Bar::kAddress, Value != VARIANT_FALSE);
    return S_OK;
  });
}

HRESULT WebBrowser::get_Resizable(VARIANT_BOOL* Value) {
  if (Value == nullptr) return E_POINTER;
  return OnUiThread([&] {
    *Value = ToVariantBool((GetWindowLongPtrA(frame_window_, GWL_STYLE) & WS_THICKFRAME) != 0);
    return S_OK;
  });
}

HRESULT WebBrowser::put_Resizable(VARIANT_BOOL Value) {
  return OnUiThread([&] {
    LONG_PTR style = GetWindowLongPtrA(frame_window_, GWL_STYLE);
    // Only the sizing-border bit changes. It is widened before being inverted, so the mask keeps
    // all other bits of the pointer-sized style.
    style = Value ? (style | WS_THICKFRAME) : (style & ~static_cast<LONG_PTR>(WS_THICKFRAME));
    SetWindowLongPtrA(frame_window_, GWL_STYLE, style);
    return S_OK;
  });
}

// ---- IConnectionPointContainer: the top level's point serves its frames too ----

HRESULT WebBrowser::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  // Runs on the caller's thread, without OnUiThread. top_ is atomic and is read once into a local,
  // so the null test and the use see the same value even if the frame is detached in between.
  WebBrowser* top = Top();
  if (top == nullptr) return E_FAIL;
  IConnectionPoint* points[] = {&top->events_};
  return MakeConnectionPointEnumerator(points, ppEnum);
}

HRESULT WebBrowser::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (ppCP == nullptr) return E_POINTER;
  *ppCP = nullptr;
  WebBrowser* top = Top();
  // A detached frame has no connection point to offer; the caller gets this error with *ppCP
  // already null.
  if (top == nullptr) return CONNECT_E_NOCONNECTION;
  ConnectionPoint* points[] = {&top->events_};
  return FindConnectionPointIn(points, riid, ppCP);
}

// ---- IServiceProvider ----

HRESULT WebBrowser::QueryService(REFGUID guidService, REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  *ppvObject = nullptr;
  WebBrowser* top = Top();
  // Only the browser service is known. Asked of a frame, it yields the top-level browser, in
  // whichever interface `riid` names.
  if (guidService != SID_SWebBrowserApp || top == nullptr) return E_NOINTERFACE;
  return top->QueryInterface(riid, ppvObject);
}
