// The browser windows the program opened, one of them current. Each window runs on its
// own thread; this object is used from the program's main thread only.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "platform/web/browser/web_browser.h"
#include "tools/tkbrowser/load_tracker.h"

class BrowserWindows {
 public:
  BrowserWindows() = default;
  // Quits every window still open and waits for its thread.
  ~BrowserWindows();
  BrowserWindows(const BrowserWindows&) = delete;
  BrowserWindows& operator=(const BrowserWindows&) = delete;

  // Opens a window, makes it current and starts loading `url` in it. Throws CommandError
  // when the window could not be made.
  void Open(const std::string& url);
  // Starts loading `url` in the current window.
  void Navigate(const std::string& url);
  // Starts loading `url` in `frame`, a frame's browser of the current window's page.
  void NavigateFrame(IWebBrowser2* frame, const std::string& url);
  // Waits until the current window has completed every load started through this object
  // (of its top level, and of a frame since the top level's last one) and is no longer
  // busy. Throws CommandError when `timeout` passes first.
  void WaitLoaded(std::chrono::milliseconds timeout);
  // Makes window `number` (from 1, as List shows) current.
  void Select(size_t number);
  // Quits window `number` (0: the current one); the newest window left becomes current.
  void Close(size_t number);
  // One line per window: its number, "*" for the current one, its title, address, place
  // and size on the screen, and "minimised" or "maximised" when it is.
  std::string List();
  // How many windows are still open.
  size_t Count();

  // The current window's frame and browser. Throw CommandError when no window is open.
  HWND frame();
  IWebBrowser2* browser();

 private:
  struct Window {
    BrowserWindow window;
    ComPtr<LoadTracker> loads;
    // The completions to wait for, by browser: the top level's loads started through
    // this object, and each frame's since the top level last loaded.
    std::map<IDispatch*, int> awaited;
  };

  // Forgets the windows whose threads have ended (closed by the page or an extension).
  void Prune();
  Window& Current();
  static void Quit(Window& window);

  std::vector<Window> windows_;
  size_t current_ = 0;
};
