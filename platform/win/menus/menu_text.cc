// The text form of a menu, for tests, the interactive prompt and error messages.
#include "platform/win/menus/menu.h"

namespace {

// Sub-menus nest only a few levels deep; this stops a menu that holds itself.
constexpr int kMaxDepth = 16;

void AppendItems(HMENU menu, int depth, std::string* out) {
  int count = GetMenuItemCount(menu);
  std::string indent(2 * depth, ' ');
  for (int i = 0; i < count; ++i) {
    UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    if (state == static_cast<UINT>(-1)) continue;
    if (state & MF_SEPARATOR) {
      *out += indent + "---\n";
      continue;
    }
    int length = GetMenuStringA(menu, i, nullptr, 0, MF_BYPOSITION);
    std::string text(length, '\0');
    GetMenuStringA(menu, i, text.data(), length + 1, MF_BYPOSITION);
    *out += indent;
    if (state & MF_CHECKED) *out += "[x] ";
    *out += text;
    if (state & (MF_GRAYED | MF_DISABLED)) *out += " (disabled)";
    HMENU submenu = (state & MF_POPUP) ? GetSubMenu(menu, i) : nullptr;
    if (submenu) *out += " >";
    *out += "\n";
    if (submenu && depth < kMaxDepth) AppendItems(submenu, depth + 1, out);
  }
}

}  // namespace

std::string MenuText(HMENU hMenu) {
  std::string out;
  AppendItems(hMenu, 0, &out);
  return out;
}
