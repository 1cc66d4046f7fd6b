// The commands on the explorer bar's tree: clicks on an item named by its label path,
// its context menu, editing its label, keys and dragging it out.
#include <atomic>
#include <cctype>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/win/menus/menu.h"
#include "platform/win/shell/clipboard.h"
#include "platform/win/shell/drag_drop.h"
#include "platform/win/shell/global_memory.h"
#include "platform/win/treeview/tree_view.h"
#include "platform/win/window.h"
#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/commands.h"
#include "tools/tkbrowser/frame_controls.h"
#include "tools/common/words.h"

namespace tree_commands {
namespace {

struct TreeItemRef {
  HWND tree = nullptr;
  HTREEITEM item = nullptr;
};

// The item at `path` in the current window's explorer-bar tree, with every item above
// it opened (as the user opens them to reach it). Throws CommandError when there is none.
TreeItemRef FindShownItem(BrowserSession& session, const std::string& path) {
  const Automation& automation = session.automation();
  HWND tree = ExplorerTree(automation, session.windows().frame());
  const std::vector<std::string> labels = SplitPath(path);
  for (size_t depth = 1; depth < labels.size(); ++depth) {
    HTREEITEM above = automation.FindTreeItem(tree, std::vector<std::string>(labels.begin(), labels.begin() + depth));
    if (above == nullptr) break;
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(above));
  }
  HTREEITEM item = automation.FindTreeItem(tree, labels);
  if (item == nullptr) throw CommandError("the tree has no " + QuoteValue(path) + ":\n" + RenderWindow(tree));
  return {tree, item};
}

bool IsClass(HWND window, const char* class_name) {
  char name[32] = "";
  GetClassNameA(window, name, sizeof name);
  return std::string(name) == class_name;
}

// A window of the command thread that takes drops and keeps the text dropped.
class TextDrop final : public ComObject<IDropTarget> {
 public:
  HRESULT DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return Accept(effect); }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override { return Accept(effect); }
  HRESULT DragLeave() override { return S_OK; }
  HRESULT Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) == S_OK) {
      if (const auto* text = static_cast<const char*>(GlobalLock(medium.hGlobal))) dropped = text;
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
    }
    return Accept(effect);
  }

  std::optional<std::string> dropped;

 private:
  static HRESULT Accept(DWORD* effect) {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
};

// A key as a script names it: one character, or "ctrl+" and a letter.
struct Key {
  int code = 0;  // the VK_* code: the capital letter or digit
  bool control = false;
};

Key ParseKey(const std::string& word) {
  std::string rest = word;
  Key key;
  if (rest.size() > 5 && (rest.substr(0, 5) == "ctrl+" || rest.substr(0, 5) == "Ctrl+")) {
    key.control = true;
    rest = rest.substr(5);
  }
  if (rest.size() != 1 || !std::isalnum(static_cast<unsigned char>(rest[0])))
    throw CommandError("a key is a letter or digit, with ctrl+ before it when held, not " + QuoteValue(word));
  key.code = std::toupper(static_cast<unsigned char>(rest[0]));
  return key;
}

}  // namespace

std::string Click(BrowserSession& session, const Args& args) {
  TreeItemRef at = FindShownItem(session, args[0]);
  if (!session.automation().ClickTreeItem(at.tree, at.item))
    throw CommandError("the item " + QuoteValue(args[0]) + " did not take the click");
  return "";
}

std::string DoubleClick(BrowserSession& session, const Args& args) {
  TreeItemRef at = FindShownItem(session, args[0]);
  if (!session.automation().DoubleClickTreeItem(at.tree, at.item))
    throw CommandError("the item " + QuoteValue(args[0]) + " did not take the double click");
  return "";
}

std::string RightClick(BrowserSession& session, const Args& args) {
  TreeItemRef at = FindShownItem(session, args[0]);
  if (!session.automation().RightClickTreeItem(at.tree, at.item))
    throw CommandError("the item " + QuoteValue(args[0]) + " did not take the right click");
  return "";
}

// The menu handler is queued before the click, since the menu runs modally inside it;
// the command the entry starts (its dialogs answered by queued answers) has run when
// this returns.
std::string Menu(BrowserSession& session, const Args& args) {
  TreeItemRef at = FindShownItem(session, args[0]);
  static std::atomic<int> serial{0};
  const std::string description = "tree-menu " + QuoteValue(args[0]) + " #" + std::to_string(++serial);
  session.handlers().When(
      description, [](HWND modal) { return IsClass(modal, kMenuWindowClass); },
      [&session, path = args[0], entry = args[1]](const Automation& automation, HWND modal) {
        if (automation.PickMenuItem(modal, {entry})) return;
        session.ReportDialogFailure("expected the menu of " + QuoteValue(path) + " to have " + QuoteValue(entry) +
                                    " but it has not:\n" + RenderWindow(modal));
        automation.DismissMenu(modal);
      });
  const bool clicked = session.automation().RightClickTreeItem(at.tree, at.item);
  // A handler that no menu took is withdrawn, so it cannot answer a later menu.
  const bool opened = !session.handlers().Withdraw(description);
  if (!clicked) throw CommandError("the item " + QuoteValue(args[0]) + " did not take the right click");
  if (!opened) throw CommandError("expected a menu to open on " + QuoteValue(args[0]) + " but none did");
  return "";
}

std::string EditLabel(BrowserSession& session, const Args& args) {
  TreeItemRef at = FindShownItem(session, args[0]);
  const Automation& automation = session.automation();
  // An edit the item's own command opened (New Folder, Rename Database) is typed into.
  auto edit = reinterpret_cast<HWND>(SendMessageA(at.tree, TVM_GETEDITCONTROL, 0, 0));
  auto selected = reinterpret_cast<HTREEITEM>(SendMessageA(at.tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (edit != nullptr && selected == at.item) {
    automation.SetText(edit, "");
    automation.Type(edit, args[1]);
    if (!automation.PressKey(edit, VK_RETURN)) throw CommandError("the label edit of " + QuoteValue(args[0]) + " has gone");
    return "";
  }
  if (!automation.EditTreeLabel(at.tree, at.item, args[1]))
    throw CommandError("the label of " + QuoteValue(args[0]) + " cannot be edited");
  return "";
}

std::string PressKey(BrowserSession& session, const Args& args) {
  const Key key = ParseKey(args[1]);
  TreeItemRef at = FindShownItem(session, args[0]);
  SendMessageA(at.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(at.item));
  if (!session.automation().PressKey(at.tree, key.code, key.control))
    throw CommandError("the tree did not take the key " + QuoteValue(args[1]));
  return "";
}

// The item is dragged onto a window of tkbrowser's own that takes text, as another
// program's window would.
std::string Drag(BrowserSession& session, const Args& args) {
  TreeItemRef at = FindShownItem(session, args[0]);
  HWND target = CreateWindowExA(0, "Static", "tkbrowser drop target", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  if (target == nullptr) throw CommandError("no window for the drop could be made");
  auto drop = MakeComObject<TextDrop>();
  RegisterDragDrop(target, drop.Get());
  static std::atomic<int> serial{0};
  const std::string description = "tree-drag " + QuoteValue(args[0]) + " #" + std::to_string(++serial);
  session.handlers().When(
      description, [](HWND modal) { return IsClass(modal, kDragWindowClass); },
      [target](const Automation&, HWND) { FinishDrag(target); });
  const bool pressed = session.automation().StartDrag(at.tree, at.item);
  const bool dragged = !session.handlers().Withdraw(description);
  RevokeDragDrop(target);
  DestroyWindow(target);
  if (!pressed) throw CommandError("the item " + QuoteValue(args[0]) + " did not take the mouse");
  if (!dragged) return "no drag started\n";
  if (!drop->dropped) return "dropped no text\n";
  return "dropped: " + QuoteValue(*drop->dropped) + "\n";
}

}  // namespace tree_commands
