/*
 * Finds toolbar buttons, the explorer bar's tree and modal windows by walking the live window tree
 * on each call and keeping nothing between calls. Button lookup gathers visible toolbars through
 * an enumeration callback, puts those inside the rebar first and then compares labels. Both tree
 * renderings go through one lookup, so they fail in the same way when no tree is shown. The modal
 * functions share one test of class and visibility and differ in what they collect.
 */
#include "tools/tkbrowser/frame_controls.h"

#include <algorithm>

#include "platform/web/browser/frame_panes.h"
#include "platform/web/host/rebar_messages.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/menus/menu.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/window.h"
#include "tools/tkbrowser/command_error.h"

namespace {

// Drops each '&', so "&Back" becomes "Back".
std::string WithoutMarks(const std::string& label) {
  std::string out;
  for (char c : label) {
    if (c != '&') out += c;
  }
  return out;
}

// The buffer starts empty, so a failed call gives "", which matches no class.
std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof(name));
  return name;
}

// A toolbar, or a band's control made from one (a class of its own over the toolbar):
// within the rebar such a window is known by answering for its buttons' size, which
// other windows leave unanswered.
bool IsToolbar(HWND window) {
  if (ClassOf(window) == TOOLBARCLASSNAMEA) return true;
  // The rebar is sought among the direct children of the top-level window, while IsChild accepts a
  // control at any depth below it.
  HWND rebar = FindWindowExA(GetAncestor(window, GA_ROOT), nullptr, REBARCLASSNAMEA, nullptr);
  return rebar != nullptr && IsChild(rebar, window) && SendMessageA(window, TB_GETBUTTONSIZE, 0, 0) != 0;
}

BOOL CALLBACK CollectToolbar(HWND window, LPARAM list) {
  // IsWindowVisible also needs every parent to be visible, so a toolbar inside a hidden bar is
  // left out.
  if (IsWindowVisible(window) && IsToolbar(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

bool IsShownModal(HWND window) {
  std::string name = ClassOf(window);
  return (name == WC_DIALOG || name == kMenuWindowClass) && IsWindowVisible(window);
}

BOOL CALLBACK CollectModal(HWND window, LPARAM list) {
  if (IsShownModal(window)) {
    char title[256] = "";
    GetWindowTextA(window, title, sizeof(title));
    reinterpret_cast<std::vector<std::string>*>(list)->push_back(title);
  }
  return TRUE;
}

// Carries the frame in and the matches out through the callback's single LPARAM.
struct ModalSearch {
  HWND frame;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectModalOver(HWND window, LPARAM search_pointer) {
  auto* search = reinterpret_cast<ModalSearch*>(search_pointer);
  if (!IsShownModal(window)) return TRUE;
  HWND owner = GetAncestor(window, GA_ROOTOWNER);
  // GA_ROOTOWNER follows owners to the end, so a message box owned by a dialog of the frame still
  // answers the frame. A window without an owner answers itself.
  if (owner == search->frame || owner == window || owner == nullptr || owner == GetDesktopWindow())
    search->found.push_back(window);
  return TRUE;
}

}  // namespace

ToolbarButtonRef FindToolbarButton(const Automation& automation, HWND frame, const std::string& label) {
  std::vector<HWND> toolbars;
  EnumChildWindows(frame, CollectToolbar, reinterpret_cast<LPARAM>(&toolbars));
  HWND rebar = FindWindowExA(frame, nullptr, REBARCLASSNAMEA, nullptr);
  // The partition is stable so that each group keeps its enumeration order; the first matching
  // button wins.
  std::stable_partition(toolbars.begin(), toolbars.end(), [&](HWND toolbar) { return IsChild(rebar, toolbar); });
  for (HWND toolbar : toolbars) {
    auto count = static_cast<int>(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      TBBUTTON button{};
      // TB_GETBUTTON takes a position, whereas the label is asked for by command id.
      if (!SendMessageA(toolbar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button))) continue;
      if ((button.fsStyle & BTNS_SEP) || (button.fsState & TBSTATE_HIDDEN)) continue;
      std::optional<ToolbarButtonState> state = automation.ToolbarButton(toolbar, button.idCommand);
      if (state && (state->label == label || WithoutMarks(state->label) == label))
        return {toolbar, button.idCommand, state->style};
    }
  }
  throw CommandError("no shown toolbar has a button \"" + label + "\"");
}

HWND ExplorerTree(const Automation& automation, HWND frame) {
  HWND area = automation.FindControlByClass(frame, kExplorerBarAreaClass);
  HWND tree = area && IsWindowVisible(area) ? automation.FindControlByClass(area, WC_TREEVIEWA) : nullptr;
  // The tree is tested on its own because it can be hidden while its area is shown.
  if (tree == nullptr || !IsWindowVisible(tree)) throw CommandError("no explorer bar with a tree is shown");
  return tree;
}

std::string RenderExplorerTree(const Automation& automation, HWND frame) {
  return RenderWindow(ExplorerTree(automation, frame));
}

std::string RenderWholeExplorerTree(const Automation& automation, HWND frame) {
  std::string shown;
  for (const TreeItemState& item : automation.TreeItems(ExplorerTree(automation, frame))) {
    const char* button = !item.has_children ? "  " : item.expanded ? "- " : "+ ";
    // A selected childless item "Inbox" at depth 1 with image 3 gives four spaces, then "Inbox
    // [image=3] *". The blank two-character button keeps labels of one depth aligned.
    shown += std::string(2 * static_cast<size_t>(item.depth), ' ') + button + item.label +
             " [image=" + std::to_string(item.image) + "]" + (item.selected ? " *" : "") + "\n";
  }
  return shown;
}

std::vector<std::string> OpenModalWindows() {
  std::vector<std::string> titles;
  EnumWindows(CollectModal, reinterpret_cast<LPARAM>(&titles));
  return titles;
}

std::vector<HWND> ModalWindowsOver(HWND frame) {
  ModalSearch search{frame, {}};
  // EnumWindows goes down the z-order, which gives the result its order.
  EnumWindows(CollectModalOver, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
