#include "tools/tkbrowser/browser_session.h"

#include <chrono>
#include <thread>

#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/commands.h"
#include "tools/tkbrowser/frame_controls.h"
#include "tools/tkbrowser/page_view.h"
#include "tools/tkbrowser/window_thread_call.h"

namespace {

constexpr std::chrono::milliseconds kFinishSettleTime(2000);

}  // namespace

BrowserSession::BrowserSession(ManualClock* clock, bool quiet) : clock_(clock), quiet_(quiet) {
  handlers_.SetFailureReporter([this](const std::string& title, const std::string& rendering) {
    // A menu has no title; its rendering is its items.
    std::string window = title.empty() ? "the menu or untitled window below" : "the window \"" + title + "\"";
    ReportDialogFailure("expected an answer for " + window + " but none was queued (use answer, menu, " +
                        "choose-folder or choose-file before the command that opens it):\n" + rendering);
  });
}

BrowserSession::~BrowserSession() = default;

std::string BrowserSession::Execute(const std::vector<std::string>& words) {
  const CommandSpec* command = FindCommand(words.at(0));
  if (command == nullptr) throw CommandError("unknown command \"" + words[0] + "\" (help lists the commands)");
  std::vector<std::string> args(words.begin() + 1, words.end());
  if (args.size() < command->min_args || args.size() > command->max_args)
    throw CommandError("usage: " + std::string(command->usage));
  ThrowDialogFailures();  // from before this command, e.g. a dialog a timer opened
  std::string reply;
  try {
    reply = command->run(*this, args);
  } catch (const CommandError& error) {
    // The windows that went wrong meanwhile are part of this failure (often its cause),
    // not the next command's.
    std::string message = error.what();
    for (const std::string& failure : TakeDialogFailures()) message += "\n" + failure;
    throw CommandError(message);
  }
  ThrowDialogFailures();
  {
    std::lock_guard<std::mutex> lock(failures_mutex_);
    reply = views_ + reply;
    views_.clear();
  }
  if (command->shows_window && !quiet_) reply += Render();
  if (command->shows_window && screenshots_.enabled()) {
    HWND frame = nullptr;
    try {
      frame = windows_.frame();
    } catch (const CommandError&) {
      // No window is left (the command closed the last one): nothing to picture.
    }
    if (frame != nullptr) reply += screenshots_.Next(frame, command->name);
  }
  return reply;
}

std::string BrowserSession::Render() {
  HWND frame = nullptr;
  IWebBrowser2* browser = nullptr;
  try {
    frame = windows_.frame();
    browser = windows_.browser();
  } catch (const CommandError&) {
    return "";
  }
  // What is open over the window comes first, as it is on top of it.
  std::string text;
  for (HWND modal : ModalWindowsOver(frame)) text += "Open over the window:\n" + RenderWindow(modal);
  text += RenderWindow(frame);
  try {
    return text + OnWindowThread(frame, [browser] { return RenderPage(browser); });
  } catch (const CommandError&) {
    // Closed while it was shown, as after "Close all Browser Windows".
    return text + "the window has closed\n";
  }
}

void BrowserSession::Finish() {
  // A window that the last commands open on their own (a posted click, a timer) may
  // still be about to take its answer.
  auto deadline = std::chrono::steady_clock::now() + kFinishSettleTime;
  std::vector<std::string> unused;
  while (!(unused = handlers_.Unused()).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ThrowDialogFailures();
  if (!unused.empty()) throw CommandError(unused.front() + " was never used");
}

void BrowserSession::ReportDialogFailure(const std::string& message) {
  std::lock_guard<std::mutex> lock(failures_mutex_);
  failures_.push_back(message);
}

void BrowserSession::ReportDialogView(const std::string& text) {
  std::lock_guard<std::mutex> lock(failures_mutex_);
  views_ += text;
}

std::vector<std::string> BrowserSession::TakeDialogFailures() {
  std::lock_guard<std::mutex> lock(failures_mutex_);
  std::vector<std::string> failures;
  failures.swap(failures_);
  return failures;
}

void BrowserSession::ThrowDialogFailures() {
  std::vector<std::string> failures = TakeDialogFailures();
  if (!failures.empty()) throw CommandError(failures.front());
}
