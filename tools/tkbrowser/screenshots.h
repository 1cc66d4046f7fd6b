// Pictures of the browser's windows as PNG files: the screenshot command, and the
// numbered pictures of --screenshots DIR.
#pragma once

#include <string>

#include "platform/win/win_types.h"

class BrowserSession;

// The open window that a screenshot --window TITLE means: a dialog, message box, menu or
// popup open over the current browser window whose title is TITLE (a menu's is ""),
// else any top-level window of that title. Throws CommandError when there is none.
HWND WindowTitled(BrowserSession& session, const std::string& title);

// Writes the picture of `window` to `path` and gives the reply line "Picture: PATH".
// Throws CommandError when it cannot be written.
std::string WriteScreenshot(HWND window, const std::string& path);

// The numbered pictures of --screenshots DIR: the current window after each command
// that changes something, as DIR/001-COMMAND.png, 002-..., counting from 1 in one run.
class ScreenshotSeries {
 public:
  // `folder` empty: no pictures.
  explicit ScreenshotSeries(std::string folder) : folder_(std::move(folder)) {}
  bool enabled() const { return !folder_.empty(); }
  // The picture of `window` after `command`; its reply line.
  std::string Next(HWND window, const std::string& command);

 private:
  std::string folder_;
  int count_ = 0;
};
