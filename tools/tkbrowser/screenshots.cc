/*
 * Finds windows by title and writes pictures of them as PNG files. The screenshot command does so
 * at once and throws CommandError on failure. ScreenshotWhen instead queues a handler that takes
 * the picture when a modal window with the given title opens, reports success or failure through
 * the session, and passes the window on to the next queued handler. ScreenshotSeries shares the
 * same writing step and adds a running number to the file name.
 */
#include "tools/tkbrowser/screenshots.h"

#include <cstdio>

#include "platform/win/shell/window_picture.h"
#include "platform/win/window.h"
#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/commands.h"
#include "tools/tkbrowser/frame_controls.h"

namespace {

std::string TitleOf(HWND window) {
  char title[256];
  GetWindowTextA(window, title, sizeof(title));
  return title;
}

}  // namespace

// Windows open over the frame are tried first, so a dialog wins over an unrelated top-level window
// of the same title.
HWND WindowTitled(BrowserSession& session, const std::string& title) {
  for (HWND modal : ModalWindowsOver(session.windows().frame())) {
    if (TitleOf(modal) == title) return modal;
  }
  // An empty title can mean only an untitled window over the frame, such as a menu; searching
  // further with it could hit some unrelated untitled window.
  HWND window = title.empty() ? nullptr : FindWindowA(nullptr, title.c_str());
  if (window == nullptr) throw CommandError("no open window is titled \"" + title + "\"");
  return window;
}

std::string WriteScreenshot(HWND window, const std::string& path) {
  if (!WriteWindowPicture(window, path)) throw CommandError("cannot write the picture " + path);
  return "Picture: " + path + "\n";
}

std::string ScreenshotSeries::Next(HWND window, const std::string& command) {
  char number[16];
  // Counting up before use makes the first picture 001. The number is used up even if writing then
  // throws. Three digits are a minimum width, so the thousandth picture is named 1000.
  std::snprintf(number, sizeof(number), "%03d", ++count_);
  return WriteScreenshot(window, folder_ + "/" + number + "-" + command + ".png");
}

namespace screenshot_commands {

std::string Screenshot(BrowserSession& session, const Args& args) {
  // The argument count tells the two forms apart, so a lone argument is taken as the file name
  // whatever it says.
  if (args.size() == 1) return WriteScreenshot(session.windows().frame(), args[0]);
  if (args.size() == 3 && args[0] == "--window") return WriteScreenshot(WindowTitled(session, args[1]), args[2]);
  throw CommandError("usage: screenshot [--window TITLE] FILE.png");
}

std::string ScreenshotWhen(BrowserSession& session, const Args& args) {
  // The handler runs after this command has returned, so it holds its own copies of title and
  // path. The session is held by reference and must outlive the queue.
  session.handlers().When(
      "screenshot \"" + args[0] + "\" into " + args[1],
      [&session, title = args[0]](HWND modal) { return session.automation().Text(modal) == title; },
      [&session, title = args[0], path = args[1]](const Automation&, HWND modal) {
        if (WriteWindowPicture(modal, path)) {
          session.ReportDialogView("Picture: " + path + "\n");
        } else {
          session.ReportDialogFailure("cannot write the picture of \"" + title + "\" to " + path);
        }
        // The window is still open and unanswered here. Offering it again lets the next queued
        // answer close it, whether or not the picture could be written.
        session.handlers().Offer(modal);
      });
  return "queued: screenshot \"" + args[0] + "\" into " + args[1] + "\n";
}

}  // namespace screenshot_commands
