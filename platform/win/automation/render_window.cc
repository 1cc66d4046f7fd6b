// The text form of a window tree, for tests, the interactive prompt and error messages.
#include <sstream>

#include "platform/win/automation/automation.h"
#include "platform/win/window.h"

namespace {

// Each line of `text` indented by `depth` levels; a last line without its line feed
// gets one.
void AppendIndented(const std::string& text, int depth, std::string* out) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) *out += std::string(2 * depth, ' ') + line + "\n";
}

void Render(HWND window, int depth, std::string* out) {
  std::string own;
  SendMessageA(window, WM_TK_RENDERTEXT, 0, reinterpret_cast<LPARAM>(&own));
  if (own.empty()) {
    // A window of a class without a text form still shows where it is.
    char name[256] = "";
    GetClassNameA(window, name, sizeof(name));
    int length = GetWindowTextLengthA(window);
    std::string title(length, '\0');
    GetWindowTextA(window, title.data(), length + 1);
    own = std::string(name) + " \"" + title + "\"";
  }
  AppendIndented(own, depth, out);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE) Render(child, depth + 1, out);
  }
}

}  // namespace

std::string RenderWindow(HWND window) {
  std::string out;
  if (IsWindow(window)) Render(window, 0, &out);
  return out;
}
