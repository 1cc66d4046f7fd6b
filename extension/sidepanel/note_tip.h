// The popup that shows a folder's notes below the mouse when the user clicks its
// "Folder Notes" node: a top-most, bordered pop-up tool window (no task-bar button)
// with one line of text per line of the notes, hidden again after four seconds.
//
// Lines are laid out in the system's icon-title font: each at x = 2 and at the running
// y, which grows by the line's height + 2; the popup is the widest line + 5 wide. It
// paints its lines in the system's tool-tip text colour on the tool-tip background;
// its text form (as the automation renders windows) is its lines.
//
// Used on the thread of the tree that owns it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/win_types.h"

class NoteTip {
 public:
  inline static constexpr UINT kHideDelay = 4000;  // milliseconds
  inline static constexpr int kBelowClick = 24;    // pixels below the mouse

  NoteTip() = default;
  // Destroys the popup window.
  ~NoteTip();
  NoteTip(const NoteTip&) = delete;
  NoteTip& operator=(const NoteTip&) = delete;

  // Shows `text` split at each line feed (a trailing one adds an empty last line),
  // replacing the lines shown before, with the popup's top-left corner kBelowClick
  // pixels below `at` (screen coordinates), without activating it, and arms the hide
  // timer. The window is made on first use, owned by `owner`. False when it cannot be
  // made.
  bool Show(HWND owner, const std::string& text, POINT at);
  // Hides the popup (nothing when it is not shown).
  void Hide();

  // The popup window, null before the first Show.
  HWND window() const { return window_; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HWND hwnd) const;

  HWND window_ = nullptr;
  std::vector<std::string> lines_;
  std::vector<int> line_tops_;  // where each line is drawn, as Show laid them out
};
