// The commands on windows, loading and time.
#include <chrono>
#include <cmath>
#include <thread>

#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/commands.h"

namespace window_commands {
namespace {

constexpr std::chrono::seconds kLoadTimeout(30);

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
std::string SleepFor(BrowserSession&, const Args& args) {
  std::this_thread::sleep_for(std::chrono::milliseconds(std::llround(ParseNumber(args[0], "MS"))));
  return "";
}

}  // namespace window_commands
