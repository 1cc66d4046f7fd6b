#include "extension/core/toolbar_messages.h"

#include <string_view>

#include "platform/win/window.h"

namespace {

BOOL CALLBACK MatchToolbarText(HWND window, LPARAM found) {
  // Room for far more than the text, so that a longer text cut to fit still differs.
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  if (std::string_view(text) != kToolbarCtrlWindowText) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

HWND FindToolbarWindow(HWND top) {
  if (top == nullptr) return nullptr;
  HWND toolbar = nullptr;
  EnumChildWindows(top, MatchToolbarText, reinterpret_cast<LPARAM>(&toolbar));
  return toolbar;
}
