/*
 * Keeps a list of browser windows, one of them current, and drives them through their COM
 * interfaces. Operations first drop the windows whose thread has ended, so numbers and the current
 * index refer to what is left. Starting a load records how many completions to expect from that
 * browser, and WaitLoaded later compares this with what the window's load tracker has seen.
 * Navigate or NavigateFrame therefore comes before the wait for its load.
 */
#include "tools/tkbrowser/browser_windows.h"

#include <thread>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/web/browser/browser_calls.h"
#include "platform/win/window.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/html_access.h"

namespace {

constexpr DWORD kQuitWaitMs = 10000;

// A failed getter gives an empty text, so a listing still shows a window that does not answer.
std::string BrowserText(IWebBrowser2* browser, HRESULT (IWebBrowser::*getter)(BSTR*)) {
  BStr text;
  if (FAILED((browser->*getter)(text.Receive()))) return "";
  return Utf16ToUtf8(text.View());
}

void StartLoad(IWebBrowser2* browser, const std::string& url) {
  HRESULT hr = NavigateTo(browser, url);
  if (FAILED(hr)) throw CommandError("navigating to " + url + " failed (" + HresultText(hr) + ")");
}

// Where the frame stands on the screen and how it is shown: "at 10,10 600x500" and
// "minimised" or "maximised" when it is.
std::string FramePlacement(HWND frame) {
  RECT r{};
  GetWindowRect(frame, &r);
  std::string text = "at " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                     std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
  if (IsIconic(frame)) text += " minimised";
  if (IsZoomed(frame)) text += " maximised";
  return text;
}

}  // namespace

BrowserWindows::~BrowserWindows() {
  for (Window& window : windows_) Quit(window);
}

void BrowserWindows::Open(const std::string& url) {
  Window window;
  // The sink is advised before anything loads, so no completion is missed.
  if (FAILED(OpenBrowserWindow("", &window.window))) throw CommandError("the browser window could not be opened");
  window.loads = MakeComObject<LoadTracker>();
  windows_.push_back(std::move(window));
  current_ = windows_.size() - 1;
  // The window is in the list by now, so it is still quit with the others when this throws.
  if (!windows_.back().loads->Advise(windows_.back().window.browser.Get()))
    throw CommandError("the browser window offers no events");
  if (!url.empty()) Navigate(url);
}

// The count for the top browser carries on over navigations: the first load awaits completion 1,
// the next one 2. A navigation that fails to start throws before the counts change.
void BrowserWindows::Navigate(const std::string& url) {
  Window& window = Current();
  IWebBrowser2* top = window.window.browser.Get();
  StartLoad(top, url);
  // The frames of the page before are let go with it.
  int started = window.awaited[top] + 1;
  window.awaited = {{top, started}};
}

void BrowserWindows::NavigateFrame(IWebBrowser2* frame, const std::string& url) {
  Window& window = Current();
  // Read before the load starts: with 3 completions so far the wait is for the 4th. Read
  // afterwards, a quick load could already be counted, and the wait would be for a 5th.
  int completed = window.loads->Completed(frame);
  StartLoad(frame, url);
  window.awaited[frame] = completed + 1;
}

// The timeout applies to each awaited browser in turn and then afresh to the busy check, so the
// whole call can take longer than `timeout`.
void BrowserWindows::WaitLoaded(std::chrono::milliseconds timeout) {
  Window& window = Current();
  for (const auto& [browser, count] : window.awaited) {
    if (!window.loads->WaitForCompleted(browser, count, timeout))
      throw CommandError("the page did not finish loading within " + std::to_string(timeout.count() / 1000) + " s");
  }
  // A load started by the page or an extension may still be running.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    VARIANT_BOOL busy = VARIANT_FALSE;
    if (FAILED(window.window.browser->get_Busy(&busy))) throw CommandError("the window has closed");
    if (busy == VARIANT_FALSE) return;
    if (std::chrono::steady_clock::now() > deadline) throw CommandError("the window is still busy loading");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void BrowserWindows::Select(size_t number) {
  Prune();
  if (number < 1 || number > windows_.size())
    throw CommandError("there is no window " + std::to_string(number) + " (" + std::to_string(windows_.size()) +
                       " open)");
  current_ = number - 1;
}

// Number 0 means the current window, others count from 1. Afterwards the last window in the list
// becomes current, whichever one was closed.
void BrowserWindows::Close(size_t number) {
  Prune();
  size_t index = number == 0 ? current_ : number - 1;
  if (windows_.empty() || index >= windows_.size()) throw CommandError("there is no window " + std::to_string(number));
  Quit(windows_[index]);
  windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(index));
  current_ = windows_.empty() ? 0 : windows_.size() - 1;
}

std::string BrowserWindows::List() {
  Prune();
  std::string text;
  for (size_t i = 0; i < windows_.size(); ++i) {
    IWebBrowser2* browser = windows_[i].window.browser.Get();
    text += std::to_string(i + 1) + (i == current_ ? " * " : "   ") + "\"" +
            BrowserText(browser, &IWebBrowser::get_LocationName) + "\" " +
            BrowserText(browser, &IWebBrowser::get_LocationURL) + " " + FramePlacement(windows_[i].window.frame) + "\n";
  }
  return text.empty() ? "no windows\n" : text;
}

size_t BrowserWindows::Count() {
  Prune();
  return windows_.size();
}

HWND BrowserWindows::frame() { return Current().window.frame; }

IWebBrowser2* BrowserWindows::browser() { return Current().window.browser.Get(); }

// Goes from the back so that erasing leaves the indexes still to be visited unchanged. The wait of
// 0 ms merely asks whether the thread has ended. With window index 2 current, dropping index 0
// makes it 1, the same window; dropping the current one selects the one before it, or index 0.
void BrowserWindows::Prune() {
  for (size_t i = windows_.size(); i-- > 0;) {
    if (WaitForSingleObject(windows_[i].window.thread, 0) != WAIT_OBJECT_0) continue;
    Quit(windows_[i]);
    windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
    if (current_ >= i && current_ > 0) --current_;
  }
}

// The reference points into the list, so it holds only until a window is added or removed.
BrowserWindows::Window& BrowserWindows::Current() {
  Prune();
  if (windows_.empty()) throw CommandError("no window is open (use: open URL)");
  return windows_[current_];
}

// Gives up its browser reference before waiting for the thread, and goes on after the time limit
// even if the thread still runs. Clearing both members makes a second call do nothing.
void BrowserWindows::Quit(Window& window) {
  if (window.window.browser) window.window.browser->Quit();
  window.window.browser.Reset();
  if (window.window.thread) {
    WaitForSingleObject(window.window.thread, kQuitWaitMs);
    CloseHandle(window.window.thread);
    window.window.thread = nullptr;
  }
}
