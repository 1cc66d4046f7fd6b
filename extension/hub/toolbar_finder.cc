/*
 * Searches the frame for its toolbar until one is found, then sends it the hub window set
 * beforehand and calls back.
 */
#include "extension/hub/toolbar_finder.h"

#include "platform/win/window.h"

void ToolbarFinder::SetWindows(HWND frame, HWND hub) {
  frame_ = frame;
  hub_ = hub;
}

void ToolbarFinder::Find() {
  if (toolbar_ != nullptr) return;
  toolbar_ = FindToolbarWindow(frame_);
  if (toolbar_ == nullptr) return;
  SendMessageA(toolbar_, TOOLBAR_SET_HUB, reinterpret_cast<WPARAM>(hub_), 0);
  if (found_) found_(toolbar_);
}
