// Finding the browser window's toolbar control, so that it learns which hub window to
// post its commands to. The control may come up after the helper object attaches (the
// browser creates toolbars after helper objects), so a search that finds nothing is
// repeated at the next occasion; once found, the control is remembered.
#pragma once

#include <functional>
#include <utility>

#include "extension/core/toolbar_messages.h"
#include "platform/win/win_types.h"

class ToolbarFinder {
 public:
  // The frame whose descendants are searched and the hub window the control is told.
  void SetWindows(HWND frame, HWND hub);

  // When the control is not known yet: looks for it below the frame
  // (FindToolbarWindow), remembers it and sends it TOOLBAR_SET_HUB with the hub
  // window. Does nothing once the control is known, or without a frame.
  void Find();

  // Called once, with the control, when it is found.
  void OnFound(std::function<void(HWND)> found) { found_ = std::move(found); }

  // The control found, or null.
  HWND toolbar() const { return toolbar_; }

 private:
  HWND frame_ = nullptr;
  HWND hub_ = nullptr;
  HWND toolbar_ = nullptr;
  std::function<void(HWND)> found_;
};
