// The commands on windows, loading and time.
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "extension/settings/first_run.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "extension/toolbar/toolbar_ctrl.h"
#include "platform/win/window.h"
#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/commands.h"

namespace window_commands {
namespace {

constexpr std::chrono::seconds kLoadTimeout(30);
// The extension's first run is due a second after its first window opened.
constexpr std::chrono::seconds kReadyTimeout(10);
// A content walk loads pages and downloads files; the test site's take seconds.
constexpr std::chrono::seconds kContentTimeout(60);

}  // namespace

std::string Open(BrowserSession& session, const Args& args) {
  session.windows().Open(args[0]);
  return "";
}

std::string Navigate(BrowserSession& session, const Args& args) {
  session.windows().Navigate(args[0]);
  return "";
}

std::string WaitLoaded(BrowserSession& session, const Args&) {
  session.windows().WaitLoaded(kLoadTimeout);
  return "";
}

// Also waits for what the extension does once in a user's first window (its first run)
// and for its toolbar, so that a script goes on as a user would, once both are there.
std::string WaitReady(BrowserSession& session, const Args&) {
  session.windows().WaitLoaded(kLoadTimeout);
  HWND frame = session.windows().frame();
  auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
  for (;;) {
    bool first_run = FirstRunFinished();
    HWND toolbar = session.automation().FindControlByClass(frame, kToolbarCtrlClass);
    bool toolbar_shown = toolbar != nullptr && IsWindowVisible(toolbar);
    if (first_run && toolbar_shown) return "";
    if (std::chrono::steady_clock::now() >= deadline) {
      std::string missing =
          !first_run ? "the extension's first run has not finished" : "the extension's toolbar is not shown";
      std::string hint =
          session.clock() != nullptr ? " (on the manual clock it runs once advance has moved it on)" : "";
      throw CommandError(missing + " within " + std::to_string(kReadyTimeout.count()) + " s" + hint);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string Windows(BrowserSession& session, const Args&) { return session.windows().List(); }

std::string Window(BrowserSession& session, const Args& args) {
  session.windows().Select(static_cast<size_t>(ParseNumber(args[0], "the window number")));
  return "";
}

std::string Close(BrowserSession& session, const Args& args) {
  session.windows().Close(args.empty() ? 0 : static_cast<size_t>(ParseNumber(args[0], "the window number")));
  return session.windows().List();
}

std::string Render(BrowserSession& session, const Args&) {
  std::string text = session.Render();
  return text.empty() ? "no windows\n" : text;
}

std::string Advance(BrowserSession& session, const Args& args) {
  if (session.clock() == nullptr) throw CommandError("advance needs the manual clock: start with --manual-clock");
  session.clock()->AdvanceMilliseconds(std::llround(ParseNumber(args[0], "SECONDS") * 1000));
  return "";
}

// Real time, also under the manual clock: the windows' threads and the network go on
// meanwhile.
// The Content button stays pressed while its walk runs.
std::string WaitContent(BrowserSession& session, const Args&) {
  const HWND frame = session.windows().frame();
  const auto deadline = std::chrono::steady_clock::now() + kContentTimeout;
  for (;;) {
    const HWND toolbar = session.automation().FindControlByClass(frame, kToolbarCtrlClass);
    const std::optional<ToolbarButtonState> button =
        toolbar != nullptr ? session.automation().ToolbarButton(toolbar, kCmdContent) : std::nullopt;
    if (!button) throw CommandError("the window has no Content button");
    if ((button->state & TBSTATE_CHECKED) == 0) return "";
    if (std::chrono::steady_clock::now() >= deadline)
      throw CommandError("the content walk has not ended; the window shows:\n" + session.Render());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string SleepFor(BrowserSession&, const Args& args) {
  std::this_thread::sleep_for(std::chrono::milliseconds(std::llround(ParseNumber(args[0], "MS"))));
  return "";
}

std::string Bars(BrowserSession& session, const Args& args) {
  if (args[0] != "on" && args[0] != "off") throw CommandError("bars takes on or off, not \"" + args[0] + "\"");
  IWebBrowser2* browser = session.windows().browser();
  const VARIANT_BOOL on = args[0] == "on" ? VARIANT_TRUE : VARIANT_FALSE;
  browser->put_MenuBar(on);
  browser->put_ToolBar(on ? 1 : 0);
  browser->put_AddressBar(on);
  browser->put_StatusBar(on);
  browser->put_Resizable(on);
  return "";
}

}  // namespace window_commands
