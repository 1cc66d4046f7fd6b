/*
 * Builds a top-level browser window with its bars and panes, stacks them, and connects them to the
 * browser object and the extension host. Create runs in a fixed order: window, children, browser,
 * then extensions, which need all of these. From then on FrameProc drives the frame, finding it
 * through the window's user data. Navigations wait in pending_ until a posted message takes them
 * out one by one. Destroying the window runs Close, then clears frame_ and ends the thread's
 * message loop.
 */
#include "platform/web/browser/browser_frame.h"

#include <mutex>

#include "platform/base/text.h"
#include "platform/web/browser/frame_panes.h"
#include "platform/web/browser/gumbo_page_engine.h"
#include "platform/web/browser/rebar.h"
#include "platform/web/browser/status_bar.h"
#include "platform/web/host/extension_host.h"
#include "platform/web/html/html_document_factory.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/menus/menu.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/window.h"

namespace {

constexpr char kFrameClass[] = "IEFrame";
constexpr char kProductName[] = "Tavisko Browser";

constexpr int kMenuBarId = 0xA001;
constexpr int kToolBarId = 0xA002;
constexpr int kAddressBarId = 0xA003;
constexpr int kRebarId = 0xA004;
constexpr int kExplorerAreaId = 0xA005;
constexpr int kDocumentAreaId = 0xA006;
constexpr int kStatusBarId = 0xA007;

constexpr int kBackCommand = 0xB001;
constexpr int kForwardCommand = 0xB002;
constexpr int kRefreshCommand = 0xB003;
// Fifth of the menu bar's commands 0xC001 to 0xC006, matching the fifth label, "Tools". The
// extension tests click it by its literal value, so change both together.
constexpr int kToolsMenuCommand = 0xC005;

constexpr int kBarHeight = 24;
constexpr int kStatusBarHeight = 20;
constexpr int kExplorerBarWidth = 200;

// Window classes belong to the process while frames may be made on several threads, so the
// registration runs once; later calls ignore `proc`.
void RegisterFrameClass(WNDPROC proc) {
  static std::once_flag once;
  std::call_once(once, [proc] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kFrameClass;
    RegisterClassExA(&wc);
    RegisterToolbarClass();
    RegisterRebarClass();
    RegisterStatusBarClass();
    RegisterFramePaneClasses();
  });
}

// Children start with no size, and Layout places them. For a WS_CHILD window the menu argument
// carries the child's id, widened first to the size of a pointer.
HWND MakeChild(HWND parent, const char* class_name, const char* text, DWORD style, int id) {
  return CreateWindowExA(0, class_name, text, WS_CHILD | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

struct ButtonDef {
  int command;
  bool enabled;
};

// A toolbar of text buttons; `labels` holds one NUL-ended label per button, in order.
HWND MakeButtonBar(HWND parent, const char* title, int id, const char* labels, const ButtonDef* buttons,
                   size_t count) {
  // The CCS_ styles keep the toolbar from sizing and docking itself at the parent's top, which
  // would undo Layout's MoveWindow.
  HWND bar = MakeChild(parent, TOOLBARCLASSNAMEA, title, WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NORESIZE |
                                                             CCS_NOPARENTALIGN | CCS_NODIVIDER, id);
  if (bar == nullptr) return nullptr;
  // The control has to know the TBBUTTON size before the first button is added.
  SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // The list must end with two NULs: the one written after the last label and the literal's own.
  // The answer is the index of the first label, so with "Back", "Forward" and "Refresh" button 2
  // gets first + 2, "Refresh".
  auto first = static_cast<int>(SendMessageA(bar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(labels)));
  for (size_t i = 0; i < count; ++i) {
    TBBUTTON button{};
    button.iBitmap = I_IMAGENONE;
    button.idCommand = buttons[i].command;
    button.fsState = buttons[i].enabled ? TBSTATE_ENABLED : 0;
    button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE;
    button.iString = first + static_cast<int>(i);
    SendMessageA(bar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
  }
  return bar;
}

// Reads the window's own style bit, since IsWindowVisible also asks for visible ancestors.
// ShowBrowserBar depends on this: a bar shown inside the still hidden explorer area has to count
// as shown.
bool IsShown(HWND window) { return (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) != 0; }

bool HasShownChild(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsShown(child)) return true;
  }
  return false;
}

// The frame's line of a rendering: its class and title as any window shows them, then
// what a user sees of its state when it is not the usual one.
std::string FrameText(HWND frame) {
  char title[512] = "";
  GetWindowTextA(frame, title, sizeof title);
  std::string text = std::string(kFrameClass) + " \"" + title + "\"";
  if (IsIconic(frame)) text += " minimised";
  if (IsZoomed(frame)) text += " maximised";
  if (!(GetWindowLongPtrA(frame, GWL_STYLE) & WS_THICKFRAME)) text += " not resizable";
  return text + "\n";
}

}  // namespace

// Returns null when the window or one of its children cannot be made; the half-built frame's
// destructor then removes the window. The frame is passed as the creation parameter, so FrameProc
// can find it from WM_NCCREATE on, before frame_ is set.
std::unique_ptr<BrowserFrame> BrowserFrame::Create() {
  RegisterFrameClass(&BrowserFrame::FrameProc);
  std::unique_ptr<BrowserFrame> frame(new BrowserFrame);
  frame->engine_ = std::make_unique<GumboPageEngine>();
  frame->frame_ = CreateWindowExA(0, kFrameClass, kProductName, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 800, 600, nullptr, nullptr, nullptr, frame.get());
  if (frame->frame_ == nullptr || !frame->CreateChildren()) return nullptr;
  frame->browser_ = WebBrowser::MakeTopLevel(frame.get(), frame->frame_);
  // Both callbacks hold a plain pointer without a reference. The pane has to be gone before
  // browser_ is released, which the destructor ensures by destroying the window before the members
  // go.
  SetDocumentTextSource(frame->document_area_,
                        [browser = frame->browser_.Get()] { return browser->RenderDocumentText(); });
  SetDocumentPainter(frame->document_area_, [browser = frame->browser_.Get()](HDC dc, const RECT& area) {
    browser->PaintDocument(dc, area);
  });
  frame->Layout();

  // The extensions come last: they see a finished window and a browser to attach to,
  // and a browser process in which the hidden document's class can be made.
  RegisterHtmlDocumentClass();
  ExtensionWindows windows{frame->frame_, frame->rebar_, frame->explorer_area_};
  frame->host_ = std::make_unique<ExtensionHost>(windows, static_cast<IWebBrowser2*>(frame->browser_.Get()));
  frame->host_->LoadExtensions();
  // Loading may have added rebar bands, and the rebar's height comes from their count.
  frame->Layout();
  return frame;
}

// frame_ is already null if the window was destroyed earlier. DestroyWindow calls back into
// FrameProc, which uses the members, so it has to run here while they exist, and on the thread
// that made the window.
BrowserFrame::~BrowserFrame() {
  if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
}

bool BrowserFrame::CreateChildren() {
  static constexpr ButtonDef kMenus[] = {{0xC001, true}, {0xC002, true}, {0xC003, true},
                                          {0xC004, true}, {kToolsMenuCommand, true}, {0xC006, true}};
  static constexpr ButtonDef kButtons[] = {
      {kBackCommand, false}, {kForwardCommand, false}, {kRefreshCommand, true}};
  menu_bar_ = MakeButtonBar(frame_, "Menu Bar", kMenuBarId, "File\0Edit\0View\0Favorites\0Tools\0Help\0", kMenus,
                            std::size(kMenus));
  tool_bar_ = MakeButtonBar(frame_, "Standard Buttons", kToolBarId, "Back\0Forward\0Refresh\0", kButtons,
                            std::size(kButtons));
  address_bar_ = MakeChild(frame_, WC_EDITA, "", WS_VISIBLE | ES_AUTOHSCROLL, kAddressBarId);
  rebar_ = MakeChild(frame_, REBARCLASSNAMEA, "", WS_VISIBLE, kRebarId);
  // The one child made hidden; ShowBrowserBar shows it once it holds a shown bar.
  explorer_area_ = MakeChild(frame_, kExplorerBarAreaClass, "", 0, kExplorerAreaId);
  document_area_ = MakeChild(frame_, kDocumentAreaClass, "", WS_VISIBLE, kDocumentAreaId);
  // Made last, because WM_SIZE takes a non-null status_bar_ as the sign that Layout has its
  // children.
  status_bar_ = MakeChild(frame_, STATUSCLASSNAMEA, "", WS_VISIBLE | SBARS_SIZEGRIP, kStatusBarId);
  return menu_bar_ && tool_bar_ && address_bar_ && rebar_ && explorer_area_ && document_area_ && status_bar_;
}

// Stacks the shown bars and the rebar from the top, the status bar at the bottom, and gives the
// rest to the explorer area and document. In an 800 by 500 client area with three bars, one band,
// the status bar and the explorer area shown, top reaches 72 + 24 = 96 and bottom 480, so the
// document gets 600 by 384 at x = 200.
void BrowserFrame::Layout() {
  RECT client{};
  GetClientRect(frame_, &client);
  int width = client.right - client.left;
  int top = 0;
  for (HWND bar : {menu_bar_, tool_bar_, address_bar_}) {
    if (!IsShown(bar)) continue;
    MoveWindow(bar, 0, top, width, kBarHeight, TRUE);
    top += kBarHeight;
  }
  // Without bands the rebar gets height 0, so it needs no visibility test.
  int bands = static_cast<int>(SendMessageA(rebar_, RB_GETBANDCOUNT, 0, 0));
  MoveWindow(rebar_, 0, top, width, bands * kBarHeight, TRUE);
  top += bands * kBarHeight;
  int bottom = client.bottom;
  if (IsShown(status_bar_)) {
    bottom -= kStatusBarHeight;
    MoveWindow(status_bar_, 0, bottom, width, kStatusBarHeight, TRUE);
  }
  int left = 0;
  if (IsShown(explorer_area_)) {
    MoveWindow(explorer_area_, 0, top, kExplorerBarWidth, bottom - top, TRUE);
    left = kExplorerBarWidth;
  }
  MoveWindow(document_area_, left, top, width - left, bottom - top, TRUE);
}

HWND BrowserFrame::BarWindow(Bar bar) const {
  switch (bar) {
    case Bar::kMenu: return menu_bar_;
    case Bar::kTool: return tool_bar_;
    case Bar::kAddress: return address_bar_;
    case Bar::kStatus: return status_bar_;
  }
  return nullptr;
}

bool BrowserFrame::IsBarShown(Bar bar) const { return IsShown(BarWindow(bar)); }

// Layout reads the style bit that ShowWindow changes, so it has to come second; showing a child
// does not by itself send the frame a WM_SIZE.
void BrowserFrame::ShowBar(Bar bar, bool show) {
  ShowWindow(BarWindow(bar), show ? SW_SHOWNA : SW_HIDE);
  Layout();
}

std::string BrowserFrame::StatusText() const {
  // The low word is the length; the high word holds the drawing style and is masked off. The
  // buffer has one extra byte for the ending NUL, which the resize below drops.
  auto length = static_cast<size_t>(SendMessageA(status_bar_, SB_GETTEXTLENGTHA, 0, 0) & 0xFFFF);
  std::string text(length + 1, '\0');
  SendMessageA(status_bar_, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return text;
}

void BrowserFrame::SetStatusBarText(const std::string& text) {
  SendMessageA(status_bar_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void BrowserFrame::ShowLocation(const std::string& url, const std::string& title) {
  SetWindowTextA(address_bar_, url.c_str());
  std::string caption = (title.empty() ? url : title) + " - " + kProductName;
  SetWindowTextA(frame_, caption.c_str());
}

HRESULT BrowserFrame::ShowBrowserBar(const std::string& clsid_text, bool show) {
  if (!host_) return E_FAIL;
  HRESULT hr = host_->ShowBrowserBar(clsid_text, show);
  // Decided by what the area now holds, not by `show` or `hr`: hiding one bar while another is
  // shown keeps the area open.
  ShowWindow(explorer_area_, HasShownChild(explorer_area_) ? SW_SHOWNA : SW_HIDE);
  Layout();
  return hr;
}

// The message carries no data; FrameProc takes the oldest entry, so navigations run in the order
// queued. If posting fails, the entry just added is removed again, so entries and messages stay
// paired. pending_ has no lock, so this has to run on the window's thread.
bool BrowserFrame::QueueNavigation(ComPtr<WebBrowser> browser, std::string url) {
  if (frame_ == nullptr) return false;
  pending_.push_back({std::move(browser), std::move(url)});
  if (PostMessageA(frame_, WM_TK_BROWSER_NAVIGATE, 0, 0)) return true;
  pending_.pop_back();
  return false;
}

bool BrowserFrame::TranslateAccelerator(MSG* msg) {
  if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP) return false;
  return host_ && host_->TranslateAcceleratorIO(msg);
}

void BrowserFrame::Close() {
  // Navigation messages already posted will find the queue empty and do nothing.
  pending_.clear();
  if (!browser_) return;
  // The quit event goes out before the host closes and the browser shuts down, so neither is gone
  // when it fires.
  browser_->FireQuit();
  if (host_) host_->Close();
  browser_->Shutdown();
}

void BrowserFrame::ShowToolsMenu() {
  if (!host_) return;
  const std::vector<ToolsMenuItem>& items = host_->tools_menu_items();
  RECT button{};
  if (items.empty() || !SendMessageA(menu_bar_, TB_GETRECT, kToolsMenuCommand, reinterpret_cast<LPARAM>(&button))) return;
  // TrackPopupMenuEx takes screen coordinates; the 2 converts the RECT as its two corner points.
  MapWindowPoints(menu_bar_, nullptr, reinterpret_cast<LPPOINT>(&button), 2);
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  // Item i + 1 is the extension at index i; 0 is no choice.
  for (size_t i = 0; i < items.size(); ++i) AppendMenuA(menu, MF_STRING, i + 1, items[i].text.c_str());
  // With TPM_VERTICAL, a menu that does not fit below the button moves above it instead of
  // covering it.
  TPMPARAMS exclude{sizeof(TPMPARAMS), button};
  const auto chosen = static_cast<size_t>(
      TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_VERTICAL, button.left, button.bottom, frame_, &exclude));
  DestroyMenu(menu);
  if (chosen == 0 || chosen > items.size()) return;
  SetStatusBarText(items[chosen - 1].status_text);
  host_->ExecToolsMenuItem(chosen - 1);
}

LRESULT BrowserFrame::FrameProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null for messages that arrive before WM_NCCREATE and after WM_NCDESTROY, hence the tests of
  // `self` below.
  auto* self = reinterpret_cast<BrowserFrame*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      // Goes on to DefWindowProcA, whose nonzero answer lets creation continue; returning 0 would
      // cancel the window.
      break;
    }
    case WM_SIZE:
      if (self && self->status_bar_) self->Layout();
      break;
    // Runs the sender's function on the window's thread. It is neither copied nor freed, so it has
    // to outlive this call, as it does when the message is sent and not posted.
    case WM_TK_BROWSER_CALL:
      (*reinterpret_cast<const std::function<void()>*>(lparam))();
      return 0;
    case WM_TK_BROWSER_NAVIGATE:
      if (self && !self->pending_.empty()) {
        // Taken out of the queue before Load, so the request stays whole even if Load leads to
        // pending_ being changed or cleared.
        NavigationRequest request = std::move(self->pending_.front());
        self->pending_.pop_front();
        request.browser->Load(request.url);
      }
      return 0;
    case WM_COMMAND:
      if (self && LOWORD(wparam) == kToolsMenuCommand) self->ShowToolsMenu();
      if (self && LOWORD(wparam) == kRefreshCommand) {
        BStr url;
        if (self->browser_->get_LocationURL(url.Receive()) == S_OK && url.Length() > 0)
          self->browser_->StartNavigation(Utf16ToUtf8(url.View()));
      }
      return 0;
    case WM_TK_RENDERTEXT:
      if (lparam) *reinterpret_cast<std::string*>(lparam) += FrameText(hwnd);
      return 0;
    // A parent gets WM_DESTROY before its children do, so the extensions are closed while their
    // windows still exist.
    case WM_DESTROY:
      if (self) self->Close();
      break;
    case WM_NCDESTROY:
      // Keeps the destructor from destroying the window again and makes QueueNavigation refuse new
      // requests.
      if (self) self->frame_ = nullptr;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      PostQuitMessage(0);
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}
