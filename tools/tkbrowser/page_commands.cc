// The commands on the current window's page, run on the window's thread.
#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/commands.h"
#include "tools/tkbrowser/page_actions.h"
#include "tools/tkbrowser/window_thread_call.h"

namespace page_commands {

// Indexes args without counting them, so the number of arguments must have been checked before the
// call.
std::string Type(BrowserSession& session, const Args& args) {
  IWebBrowser2* browser = session.windows().browser();
  // The lambda may borrow args and browser by reference because OnWindowThread hands back the
  // call's result, as ClickLink uses it, so the lambda has run by the time it returns.
  OnWindowThread(session.windows().frame(), [&] { TypeIntoField(browser, args[0], args[1], args[2]); });
  return "";
}

std::string Check(BrowserSession& session, const Args& args) {
  // Checked before the window is touched, as the comparison with "on" below would take a mistyped
  // word for off.
  if (args[2] != "on" && args[2] != "off") throw CommandError("check takes on or off, not \"" + args[2] + "\"");
  IWebBrowser2* browser = session.windows().browser();
  OnWindowThread(session.windows().frame(), [&] { CheckField(browser, args[0], args[1], args[2] == "on"); });
  return "";
}

std::string Select(BrowserSession& session, const Args& args) {
  IWebBrowser2* browser = session.windows().browser();
  OnWindowThread(session.windows().frame(), [&] { SelectOption(browser, args[0], args[1], args[2]); });
  return "";
}

std::string SelectText(BrowserSession& session, const Args& args) {
  IWebBrowser2* browser = session.windows().browser();
  OnWindowThread(session.windows().frame(), [&] { SelectPageText(browser, args[0]); });
  return "";
}

// A click on a link loads its address, as the page is not scripted; wait-loaded waits
// for it.
std::string ClickLink(BrowserSession& session, const Args& args) {
  IWebBrowser2* top = session.windows().browser();
  // The frame argument is optional; "" stands for none given.
  LinkLoad load = OnWindowThread(session.windows().frame(),
                                 [&] { return FindLink(top, args[0], args.size() > 1 ? args[1] : ""); });
  // The browser to load into comes from the link's target, not from where the link sits, so a link
  // inside a frame with target=_top comes back with the top browser and replaces the whole page.
  if (load.browser.Get() == top) {
    session.windows().Navigate(load.address);
  } else {
    session.windows().NavigateFrame(load.browser.Get(), load.address);
  }
  return "";
}

}  // namespace page_commands
