// Finding windows and reading their state.
#include <strings.h>

#include <functional>

#include "platform/win/automation/automation.h"
#include "platform/win/automation/window_thread.h"
#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/combo_box.h"
#include "platform/win/shell/clipboard.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/toolbar/tooltip.h"
#include "platform/win/window.h"

namespace {

// The first descendant of `parent`, depth first in child order, that `match` accepts.
HWND FindDescendant(HWND parent, const std::function<bool(HWND)>& match) {
  struct Search {
    const std::function<bool(HWND)>* match;
    HWND found = nullptr;
  } search{&match};
  // The callback gets a single LPARAM, so the matcher and the result travel together in Search.
  // Its stack address stays good because the enumeration ends before this function returns. With
  // no match `found` stays null.
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        if (!(*s->match)(child)) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

HWND Automation::FindTopLevel(const std::string& title, const std::string& class_name) const {
  // An empty class name becomes null, which makes FindWindowA accept any class. The title is
  // passed as it is, so an empty one asks for a window with an empty title, not for any window.
  return FindWindowA(class_name.empty() ? nullptr : class_name.c_str(), title.c_str());
}

HWND Automation::WaitForWindow(const std::string& title, const std::string& class_name) const {
  HWND found = nullptr;
  // The condition stores each look's result in `found`, so the caller gets the last look: the
  // window, or null when the time ran out.
  WaitServingSends([&] { return (found = FindTopLevel(title, class_name)) != nullptr; }, timeout_);
  return found;
}

// Unlike GetDlgItem, which knows direct children only, this also reaches controls nested in other
// controls. When an id occurs twice, the first in depth-first order wins.
HWND Automation::FindControl(HWND parent, int id) const {
  return FindDescendant(parent, [id](HWND child) { return GetDlgCtrlID(child) == id; });
}

HWND Automation::FindControlByClass(HWND parent, const std::string& class_name,
                                    const std::string& text) const {
  return FindDescendant(parent, [&](HWND child) {
    // Class names compare without regard to case, as the window system does, but the text must
    // match exactly. An empty `text` accepts any control of the class.
    return strcasecmp(ClassName(child).c_str(), class_name.c_str()) == 0 &&
           (text.empty() || Text(child) == text);
  });
}

HWND Automation::FindControlByText(HWND parent, const std::string& text) const {
  return FindDescendant(parent, [&](HWND child) { return Text(child) == text; });
}

std::string Automation::Text(HWND window) const {
  int length = GetWindowTextLengthA(window);
  if (length <= 0) return "";
  std::string text(length, '\0');
  // The extra byte is for the terminator, which lands on the string's own. The resize cuts the
  // text to what was really copied, should it have become shorter since its length was read.
  text.resize(GetWindowTextA(window, text.data(), length + 1));
  return text;
}

std::string Automation::ClassName(HWND window) const {
  char name[256];
  int length = GetClassNameA(window, name, sizeof(name));
  return std::string(name, length > 0 ? length : 0);
}

bool Automation::IsChecked(HWND button) const {
  // The third state of a three-state button, BST_INDETERMINATE, also reads as not checked.
  return SendMessageA(button, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED);
}

bool Automation::IsEnabled(HWND window) const { return IsWindowEnabled(window); }

bool Automation::IsVisible(HWND window) const { return IsWindowVisible(window); }

int Automation::ComboSelection(HWND combo) const {
  if (!IsWindow(combo)) return -1;
  // CB_GETCURSEL gives -1 when no line is selected, the same value as for a dead window above.
  return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
}

std::vector<std::string> Automation::ComboLines(HWND combo) const {
  std::vector<std::string> lines;
  LRESULT count = IsWindow(combo) ? SendMessageA(combo, CB_GETCOUNT, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
    std::string line(length > 0 ? length : 0, '\0');
    if (length > 0) SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(line.data()));
    // A line that is empty or can't be read still takes its place as "", so that indexes here stay
    // the combo box's own.
    lines.push_back(std::move(line));
  }
  return lines;
}

std::optional<ToolbarButtonState> Automation::ToolbarButton(HWND toolbar, int command) const {
  TBBUTTONINFOA info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_COMMAND | TBIF_IMAGE | TBIF_STATE | TBIF_STYLE;
  // The button is looked up by command id, not by position. A negative answer means that the
  // toolbar has no such command.
  if (!IsWindow(toolbar) || SendMessageA(toolbar, TB_GETBUTTONINFOA, command,
                                         reinterpret_cast<LPARAM>(&info)) < 0) {
    return std::nullopt;
  }
  ToolbarButtonState button;
  button.command = info.idCommand;
  button.image = info.iImage;
  button.state = info.fsState;
  button.style = info.fsStyle;
  // A null buffer asks for the length only. A button without text leaves the label empty.
  LRESULT length = SendMessageA(toolbar, TB_GETBUTTONTEXTA, command, 0);
  if (length > 0) {
    std::string label(length, '\0');
    SendMessageA(toolbar, TB_GETBUTTONTEXTA, command, reinterpret_cast<LPARAM>(label.data()));
    button.label = std::move(label);
  }
  return button;
}

std::string Automation::ToolbarToolTip(HWND toolbar, int command) const {
  if (!IsWindow(toolbar)) return "";
  HWND tooltip = reinterpret_cast<HWND>(SendMessageA(toolbar, TB_GETTOOLTIPS, 0, 0));
  return tooltip ? ToolTipTextFor(tooltip, toolbar, command) : "";
}

std::vector<TreeItemState> Automation::TreeItems(HWND tree) const {
  std::vector<TreeItemState> items;
  if (!IsWindow(tree)) return items;
  auto next = [tree](UINT code, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
  };
  // Depth first, in display order.
  std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
    // The loop walks the siblings and the recursion the children. A null `item` ends it at once,
    // so leaves and an empty tree need no check.
    for (; item; item = next(TVGN_NEXT, item)) {
      char label[1024] = "";
      TVITEMA info{};
      info.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE |
                  TVIF_CHILDREN;
      info.hItem = item;
      info.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
      info.pszText = label;
      info.cchTextMax = sizeof(label);
      SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
      HTREEITEM child = next(TVGN_CHILD, item);
      TreeItemState state;
      state.item = item;
      state.label = label;
      state.depth = depth;
      state.image = info.iImage;
      state.selected_image = info.iSelectedImage;
      // The item may claim children that are not inserted yet, so a positive cChildren counts even
      // when there is no child item.
      state.has_children = child != nullptr || info.cChildren > 0;
      state.expanded = (info.state & TVIS_EXPANDED) != 0;
      state.selected = (info.state & TVIS_SELECTED) != 0;
      items.push_back(std::move(state));
      walk(child, depth + 1);
    }
  };
  walk(next(TVGN_ROOT, nullptr), 0);
  return items;
}

HTREEITEM Automation::FindTreeItem(HWND tree, const std::vector<std::string>& label_path) const {
  if (label_path.empty()) return nullptr;
  size_t matched = 0;  // how many labels of the path the current branch matches
  for (const TreeItemState& item : TreeItems(tree)) {
    if (item.depth > static_cast<int>(matched)) continue;  // below an item that did not match
    // Coming back to a shallower item drops the deeper matches. For {"Userdata", "Home"}, Userdata
    // makes `matched` 1, its child Bank fails at depth 1, and Home makes it 2, which ends the
    // search. The index stays in range because a full match returns at once.
    matched = item.depth;
    if (item.label != label_path[matched]) continue;
    if (++matched == label_path.size()) return item.item;
  }
  return nullptr;
}

// The leading :: picks the free function; without it the member would call itself.
std::optional<std::string> Automation::ClipboardText() const { return ::ClipboardText(); }
