// One run of the program: the browser windows, the answers queued for modal windows,
// the clock, and the commands that act on them. Used from the main thread only.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/win/automation/automation.h"
#include "platform/win/automation/modal_handlers.h"
#include "tools/tkbrowser/browser_windows.h"
#include "tools/tkbrowser/screenshots.h"

class BrowserSession {
 public:
  // `clock`: the manual clock that `advance` moves, or null when the program runs on
  // the real clock. `quiet`: commands that change something do not end their reply
  // with the window (render still shows it).
  explicit BrowserSession(ManualClock* clock, bool quiet = false);
  ~BrowserSession();
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  // Runs one command (its name, then its arguments) and gives the reply to print: for a
  // command that changes something, ending with the current window as text. Throws
  // CommandError when the command fails, an expectation does not hold, or a modal window
  // opened meanwhile that no queued answer took.
  std::string Execute(const std::vector<std::string>& words);

  // The current window as text: the dialogs, message boxes and menus open over it, the
  // frame's rendering, then the page's title, address and forms. "" when no window is
  // open.
  std::string Render();

  // From now on, each command that changes something ends its reply with the path of
  // a numbered picture of the current window in `folder` (--screenshots).
  void TakeScreenshotsInto(const std::string& folder) { screenshots_ = ScreenshotSeries(folder); }

  // The end of the commands: throws CommandError naming the first answer that no
  // window has taken when, a moment later, it is still queued.
  void Finish();

  BrowserWindows& windows() { return windows_; }
  const Automation& automation() const { return automation_; }
  ModalHandlers& handlers() { return handlers_; }
  ManualClock* clock() const { return clock_; }
  // Notes a modal window that went wrong (no answer, or the answer did not fit); the
  // command running now, else the next one, fails with `message`. Any thread.
  void ReportDialogFailure(const std::string& message);
  // Notes what a modal window's answer shows the user (a sheet's page as text): it
  // begins the reply of the command running now, else of the next one. Any thread.
  void ReportDialogView(const std::string& text);

 private:
  // The failures reported since the last call, oldest first.
  std::vector<std::string> TakeDialogFailures();
  // Throws the first failure reported since the last call.
  void ThrowDialogFailures();

  ManualClock* const clock_;
  const bool quiet_;
  std::mutex failures_mutex_;
  std::vector<std::string> failures_;  // guarded by failures_mutex_
  std::string views_;                  // guarded by failures_mutex_
  ScreenshotSeries screenshots_{""};
  const Automation automation_;
  // Before the windows: a window that shows a dialog while closing is still answered.
  ModalHandlers handlers_;
  BrowserWindows windows_;
};
