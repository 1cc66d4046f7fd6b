#include "extension/hub/toolbar_finder.h"

#include <cstring>

#include "extension/toolbar/toolbar_ctrl.h"
#include "platform/win/window.h"

namespace {

BOOL CALLBACK MatchToolbarText(HWND window, LPARAM found) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  if (std::strcmp(text, kToolbarCtrlWindowText) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

void ToolbarFinder::SetWindows(HWND frame, HWND hub) {
  frame_ = frame;
  hub_ = hub;
}

void ToolbarFinder::Find() {
  // Without a frame EnumChildWindows would walk the top-level windows of the process.
  if (toolbar_ != nullptr || frame_ == nullptr) return;
  EnumChildWindows(frame_, MatchToolbarText, reinterpret_cast<LPARAM>(&toolbar_));
  if (toolbar_ == nullptr) return;
  SendMessageA(toolbar_, TOOLBAR_SET_HUB, reinterpret_cast<WPARAM>(hub_), 0);
  if (found_) found_(toolbar_);
}
