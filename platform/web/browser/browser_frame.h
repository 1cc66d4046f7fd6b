// The browser window: a top-level window of class "IEFrame" and its children, top to
// bottom: a menu bar and a tool bar (toolbar controls), the address bar (an Edit), the
// rebar for toolbar bands, then the explorer-bar area beside the document area, and the
// status bar. It owns the window's top-level browser object, its page engine and its
// extension host. Internal to the browser; everything here runs on the window's
// thread.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "platform/web/browser/browser_object.h"
#include "platform/web/browser/page_engine.h"

class ExtensionHost;

// Messages of the frame window.
// wParam 0, lParam a const std::function<void()>*: runs it (calls from other threads).
constexpr UINT WM_TK_BROWSER_CALL = WM_APP + 0x210;
// Runs the oldest queued navigation.
constexpr UINT WM_TK_BROWSER_NAVIGATE = WM_APP + 0x211;

struct NavigationRequest {
  ComPtr<WebBrowser> browser;
  std::string url;
};

enum class Bar { kMenu, kTool, kAddress, kStatus };

class BrowserFrame {
 public:
  // Makes the windows and the browser on the calling thread, and lets the extension
  // host load the extensions. Null when the window could not be made.
  static std::unique_ptr<BrowserFrame> Create();
  // Destroys the window if it still exists.
  ~BrowserFrame();
  BrowserFrame(const BrowserFrame&) = delete;
  BrowserFrame& operator=(const BrowserFrame&) = delete;

  HWND window() const { return frame_; }
  WebBrowser* browser() const { return browser_.Get(); }
  // The engine that loads the pages of this window's browsers, top level and frames.
  PageEngine& engine() { return *engine_; }
  // Offers a key message to the extensions; true when one used it.
  bool TranslateAccelerator(MSG* msg);

  bool IsBarShown(Bar bar) const;
  void ShowBar(Bar bar, bool show);
  std::string StatusText() const;
  void SetStatusBarText(const std::string& text);
  // The address bar's text and the window title after a navigation.
  void ShowLocation(const std::string& url, const std::string& title);
  // Hands a bar to the extension host; the explorer-bar area shows while it holds a
  // visible bar.
  HRESULT ShowBrowserBar(const std::string& clsid_text, bool show);
  // Queues a navigation of `browser` (the top level or a frame) and posts the message
  // that runs it. False when the window is gone.
  bool QueueNavigation(ComPtr<WebBrowser> browser, std::string url);

 private:
  BrowserFrame() = default;
  static LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  bool CreateChildren();
  void Layout();
  HWND BarWindow(Bar bar) const;
  // The menu bar's Tools button: a menu of the registered Tools-menu items below it;
  // the chosen one's command runs (its status text shows meanwhile).
  void ShowToolsMenu();
  // The window is being destroyed: OnQuit, the extensions closed, the browser let go.
  void Close();

  HWND frame_ = nullptr;
  HWND menu_bar_ = nullptr;
  HWND tool_bar_ = nullptr;
  HWND address_bar_ = nullptr;
  HWND rebar_ = nullptr;
  HWND explorer_area_ = nullptr;
  HWND document_area_ = nullptr;
  HWND status_bar_ = nullptr;
  std::unique_ptr<PageEngine> engine_;
  ComPtr<WebBrowser> browser_;
  std::unique_ptr<ExtensionHost> host_;
  std::deque<NavigationRequest> pending_;
};
