// Acting on controls the way a user does: typing, clicking, picking, pressing keys.
#include <strings.h>

#include "platform/win/automation/automation.h"
#include "platform/win/automation/window_thread.h"
#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/combo_box.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/property_sheet.h"
#include "platform/win/shell/drag_drop.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/window.h"

namespace {

// lParam of a key message: repeat count 1; a release also has the previous-state and
// transition bits.
constexpr LPARAM kKeyDownBits = 1;
constexpr LPARAM kKeyUpBits = static_cast<LPARAM>(0xC0000001u);

// Sends the mouse messages of one gesture at `point` (client coordinates of `window`)
// from the window's own thread, with the cursor there, as the system would deliver
// them: a window that asks GetMessagePos during the gesture learns that point.
bool Gesture(HWND window, POINT point, const std::vector<std::pair<UINT, WPARAM>>& messages,
             std::chrono::milliseconds timeout) {
  POINT screen = point;
  if (!ClientToScreen(window, &screen)) return false;
  SetCursorPos(screen.x, screen.y);
  return RunOnWindowThread(
      window,
      [&] {
        for (const auto& [message, keys] : messages) {
          if (!IsWindow(window)) return;
          SendMessageA(window, message, keys, MAKELPARAM(point.x, point.y));
        }
      },
      timeout);
}

// One key message as the thread's message loop would handle it: a dialog's loop lets
// IsDialogMessageA look at it first, any loop translates and dispatches it. The
// characters that translating posted are handled at once, as the loop would next.
void DeliverKey(HWND window, UINT message, int key, LPARAM bits) {
  HWND root = GetAncestor(window, GA_ROOT);
  char root_class[16] = "";
  GetClassNameA(root, root_class, sizeof(root_class));
  bool dialog = strcasecmp(root_class, WC_DIALOG) == 0;
  auto deliver = [&](MSG& msg) {
    if (dialog && IsWindow(root) && IsDialogMessageA(root, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  };
  MSG msg{window, message, static_cast<WPARAM>(key), bits, 0, {}};
  deliver(msg);
  while (IsWindow(window) && PeekMessageA(&msg, window, WM_CHAR, WM_CHAR, PM_REMOVE)) deliver(msg);
}

// Holds Ctrl down in the key-state model while it lives.
class ControlHeld {
 public:
  explicit ControlHeld(bool hold) : hold_(hold) {
    if (hold_) Set(0x80);
  }
  ~ControlHeld() {
    if (hold_) Set(0);
  }

 private:
  static void Set(BYTE state) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = state;
    keys[VK_LCONTROL] = state;
    SetKeyboardState(keys);
  }
  bool hold_;
};

}  // namespace

bool Automation::Type(HWND edit, const std::string& text) const {
  if (!IsWindow(edit)) return false;
  for (char c : text) {
    WPARAM code = c == '\n' ? '\r' : static_cast<unsigned char>(c);
    SendMessageA(edit, WM_CHAR, code, kKeyDownBits);
  }
  return true;
}

bool Automation::SetText(HWND window, const std::string& text) const {
  return IsWindow(window) && SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool Automation::Click(HWND button) const {
  if (!IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
  if (ClassName(button) == "Static") {
    RECT rect{};
    GetClientRect(button, &rect);
    POINT middle{rect.right / 2, rect.bottom / 2};
    return Gesture(button, middle, {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}, timeout_);
  }
  SendMessageA(button, BM_CLICK, 0, 0);
  return true;
}

bool Automation::SetChecked(HWND check_box, bool checked) const {
  if (IsChecked(check_box) != checked && !Click(check_box)) return false;
  return IsChecked(check_box) == checked;
}

bool Automation::PickComboLine(HWND combo, int index) const {
  // A line that is not there cannot be picked (CB_SETCURSEL would clear the selection).
  if (!IsWindowEnabled(combo) || index < 0 || index >= SendMessageA(combo, CB_GETCOUNT, 0, 0))
    return false;
  if (SendMessageA(combo, CB_SETCURSEL, index, 0) != index) return false;
  // CB_SETCURSEL itself tells nobody; the user's pick tells the parent.
  SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  return true;
}

bool Automation::PickComboLine(HWND combo, const std::string& text) const {
  std::vector<std::string> lines = ComboLines(combo);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == text) return PickComboLine(combo, static_cast<int>(i));
  }
  return false;
}

bool Automation::ClickUpDown(HWND up_down, bool up) const {
  RECT rect{};
  if (!IsWindow(up_down) || !IsWindowVisible(up_down) || !GetClientRect(up_down, &rect)) return false;
  POINT point{rect.right / 2, up ? rect.bottom / 4 : rect.bottom * 3 / 4};
  return Gesture(up_down, point, {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}, timeout_);
}

bool Automation::SelectTab(HWND sheet, const std::string& title) const {
  std::string tab;
  for (WPARAM index = 0; SendMessageA(sheet, PSM_TK_GETTABTITLE, index, reinterpret_cast<LPARAM>(&tab)); ++index) {
    if (tab == title) return SendMessageA(sheet, PSM_SETCURSEL, index, 0) != FALSE;
  }
  return false;
}

bool Automation::ClickToolbarAt(HWND toolbar, int command, bool arrow) const {
  if (!IsWindow(toolbar)) return false;
  LRESULT index = SendMessageA(toolbar, TB_COMMANDTOINDEX, command, 0);
  RECT rect{};
  if (index < 0 || !SendMessageA(toolbar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect)))
    return false;
  // The arrow part is at the right edge of a drop-down button, the main part left of it.
  POINT point{arrow ? rect.right - 2 : rect.left + 2, (rect.top + rect.bottom) / 2};
  return Gesture(toolbar, point, {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}, timeout_);
}

bool Automation::ClickToolbarButton(HWND toolbar, int command) const {
  return ClickToolbarAt(toolbar, command, false);
}

bool Automation::ClickToolbarDropDown(HWND toolbar, int command) const {
  std::optional<ToolbarButtonState> button = ToolbarButton(toolbar, command);
  if (!button || !(button->style & BTNS_DROPDOWN)) return false;
  return ClickToolbarAt(toolbar, command, true);
}

namespace {

// The middle of an item's label, in the tree's client coordinates; false when the item
// is not shown.
bool LabelPoint(HWND tree, HTREEITEM item, POINT* point) {
  RECT rect{};
  if (!TreeView_GetItemRect(tree, item, &rect, TRUE)) return false;
  *point = POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  return true;
}

}  // namespace

bool Automation::MouseOnTreeItem(HWND tree, HTREEITEM item, UINT down, UINT up, bool twice) const {
  POINT point;
  if (!IsWindow(tree) || !LabelPoint(tree, item, &point)) return false;
  WPARAM button = down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON;
  std::vector<std::pair<UINT, WPARAM>> messages{{down, button}, {up, 0}};
  // A double click is a press, a release, the double-click press and a release.
  if (twice) messages.insert(messages.end(), {{WM_LBUTTONDBLCLK, MK_LBUTTON}, {up, 0}});
  return Gesture(tree, point, messages, timeout_);
}

bool Automation::ClickTreeItem(HWND tree, HTREEITEM item) const {
  return MouseOnTreeItem(tree, item, WM_LBUTTONDOWN, WM_LBUTTONUP, false);
}

bool Automation::RightClickTreeItem(HWND tree, HTREEITEM item) const {
  return MouseOnTreeItem(tree, item, WM_RBUTTONDOWN, WM_RBUTTONUP, false);
}

bool Automation::DoubleClickTreeItem(HWND tree, HTREEITEM item) const {
  return MouseOnTreeItem(tree, item, WM_LBUTTONDOWN, WM_LBUTTONUP, true);
}

bool Automation::EditTreeLabel(HWND tree, HTREEITEM item, const std::string& text,
                               bool accept) const {
  if (!IsWindow(tree)) return false;
  HWND edit = reinterpret_cast<HWND>(
      SendMessageA(tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item)));
  if (!edit) return false;
  SendMessageA(edit, EM_SETSEL, 0, -1);  // typing replaces the whole label
  Type(edit, text);
  return PressKey(edit, accept ? VK_RETURN : VK_ESCAPE);
}

bool Automation::StartDrag(HWND tree, HTREEITEM item) const {
  POINT point;
  if (!IsWindow(tree) || !LabelPoint(tree, item, &point)) return false;
  POINT press = point;
  if (!ClientToScreen(tree, &press)) return false;
  SetCursorPos(press.x, press.y);
  // The move goes well past the drag threshold; the drag that begins is modal, so
  // this returns once it has ended (EndDrag, from a ModalHandlers answer). The
  // button's release belongs to the drop, so the tree gets none.
  POINT away{point.x + 10, point.y + 10};
  return RunOnWindowThread(
      tree,
      [&] {
        SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        if (IsWindow(tree)) SendMessageA(tree, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(away.x, away.y));
      },
      timeout_);
}

bool Automation::EndDrag(HWND target) const { return FinishDrag(target); }

bool Automation::PressKey(HWND window, int key, bool control) const {
  if (!IsWindow(window)) return false;
  ControlHeld held(control);
  return RunOnWindowThread(
      window,
      [&] {
        DeliverKey(window, WM_KEYDOWN, key, kKeyDownBits);
        if (IsWindow(window)) DeliverKey(window, WM_KEYUP, key, kKeyUpBits);
      },
      timeout_);
}
