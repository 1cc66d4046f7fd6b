// UI automation: plays the user of the headless window system. It finds windows and
// controls, reads their state, types, clicks, picks menu items and answers dialogs.
//
// Threads. Every member may be called from any thread, also from the thread that
// owns the windows. Reads and most actions are messages sent to the window, so they
// run on the window's thread. Mouse and keyboard input comes, as a user's would,
// from the window thread's message loop after the input posted before it, with the
// cursor position set (a window that asks GetMessagePos where the click was gets
// the right answer). An action returns once the window's thread has handled it,
// including any modal window it opened and that a ModalHandlers answered; while a
// call waits it serves the messages other threads send to the calling thread.
//
// Failures. Actions return false, and finders null, when the window, control, item or
// text does not exist, or (for input) when the window's thread did not handle the
// input within the timeout. Nothing throws.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/treeview/tree_view.h"
#include "platform/win/win_types.h"

// The text form of `window` and its visible descendants: the window's WM_TK_RENDERTEXT,
// then each visible child's, in child order, indented two spaces per level. A window
// whose class gives no text form shows as `ClassName "title"`. "" for a window that
// does not exist.
std::string RenderWindow(HWND window);

struct ToolbarButtonState {
  int command = 0;
  std::string label;
  int image = 0;
  BYTE state = 0;  // TBSTATE_*
  BYTE style = 0;  // BTNS_*
};

struct TreeItemState {
  HTREEITEM item = nullptr;
  std::string label;
  int depth = 0;  // 0 for a top-level item
  int image = 0;
  int selected_image = 0;
  bool has_children = false;
  bool expanded = false;
  bool selected = false;
};

class Automation {
 public:
  using Duration = std::chrono::milliseconds;
  // `timeout`: how long finders wait for a window to appear, and input waits to be
  // handled.
  explicit Automation(Duration timeout = std::chrono::seconds(10)) : timeout_(timeout) {}

  Duration timeout() const { return timeout_; }

  // ---- Finding ----
  // The first top-level window (Z order) with this title and, when not empty, this
  // class; waits up to the timeout for one to appear. Null when none did.
  HWND WaitForWindow(const std::string& title, const std::string& class_name = "") const;
  // The same without waiting.
  HWND FindTopLevel(const std::string& title, const std::string& class_name = "") const;
  // A descendant of `parent` (depth first, in child order) with this control id; with
  // this class and, when not empty, this text; or whose text is `text`.
  HWND FindControl(HWND parent, int id) const;
  HWND FindControlByClass(HWND parent, const std::string& class_name,
                          const std::string& text = "") const;
  HWND FindControlByText(HWND parent, const std::string& text) const;

  // ---- Reading ----
  std::string Text(HWND window) const;
  std::string ClassName(HWND window) const;
  bool IsChecked(HWND button) const;  // BM_GETCHECK is BST_CHECKED
  bool IsEnabled(HWND window) const;
  bool IsVisible(HWND window) const;
  // The selected line of a combo box, -1 for none, and the texts of its lines.
  int ComboSelection(HWND combo) const;
  std::vector<std::string> ComboLines(HWND combo) const;
  // A toolbar button by command id; nullopt when there is none.
  std::optional<ToolbarButtonState> ToolbarButton(HWND toolbar, int command) const;
  // The tool tip text of a toolbar button, asked as a hovering mouse would.
  std::string ToolbarToolTip(HWND toolbar, int command) const;
  // Every item of a tree, in display order (children after their parent, collapsed
  // ones included).
  std::vector<TreeItemState> TreeItems(HWND tree) const;
  // The item reached by labels from the top level down; null when there is none.
  HTREEITEM FindTreeItem(HWND tree, const std::vector<std::string>& label_path) const;
  // The text of the clipboard (CF_TEXT), nullopt when it holds none.
  std::optional<std::string> ClipboardText() const;

  // ---- Acting on controls ----
  // Types `text` into an edit one character at a time (WM_CHAR per byte; "\n" is
  // Enter), so limits, masks and read-only states apply.
  bool Type(HWND edit, const std::string& text) const;
  // Replaces the whole text (WM_SETTEXT).
  bool SetText(HWND window, const std::string& text) const;
  // Clicks a button (BM_CLICK), or a static control with the mouse (a link's click);
  // false for a disabled or hidden one.
  bool Click(HWND button) const;
  // Clicks a check box until its check state is `checked`.
  bool SetChecked(HWND check_box, bool checked) const;
  // Selects line `index` of a combo box and tells its parent (CBN_SELCHANGE), as a
  // user's pick does. By text: the line that is exactly `text`.
  bool PickComboLine(HWND combo, int index) const;
  bool PickComboLine(HWND combo, const std::string& text) const;
  // Clicks the up (or down) arrow of an up-down control.
  bool ClickUpDown(HWND up_down, bool up) const;
  // Clicks the tab titled `title` of a property sheet; false when it has none or the
  // page being left refused to go.
  bool SelectTab(HWND sheet, const std::string& title) const;
  // Clicks the main part, or the drop-down arrow, of a toolbar button.
  bool ClickToolbarButton(HWND toolbar, int command) const;
  bool ClickToolbarDropDown(HWND toolbar, int command) const;
  // Mouse clicks on an item's label.
  bool ClickTreeItem(HWND tree, HTREEITEM item) const;
  bool RightClickTreeItem(HWND tree, HTREEITEM item) const;
  bool DoubleClickTreeItem(HWND tree, HTREEITEM item) const;
  // Edits an item's label: starts the edit (TVM_EDITLABELA), types `text` over the old
  // label, and ends it with Enter (`accept`) or Escape. False when the edit did not
  // start (the parent refused it).
  bool EditTreeLabel(HWND tree, HTREEITEM item, const std::string& text, bool accept = true) const;
  // Presses the left button on an item and moves the mouse away with it held, which
  // begins a drag; the drag itself is modal and ends with EndDrag.
  bool StartDrag(HWND tree, HTREEITEM item) const;
  // Ends the running drag over `target`, or cancels it (Escape) with null.
  bool EndDrag(HWND target) const;

  // ---- Keys ----
  // Presses and releases `key` (a VK_* code) on `window` with Ctrl held when asked,
  // as the window's message loop would get them: a dialog's loop sees them first
  // (Enter, Escape, Tab), then they are translated (WM_CHAR) and dispatched.
  bool PressKey(HWND window, int key, bool control = false) const;

  // ---- Modal windows ----
  // Picks an item of a tracked menu (a "#32768" window) by its text, then the texts
  // of the sub-menus down to it; "&" marks and text after a tab are ignored.
  bool PickMenuItem(HWND menu_window, const std::vector<std::string>& path) const;
  bool DismissMenu(HWND menu_window) const;
  // Clicks the button with this id, or with this text, in a message box (or any
  // dialog).
  bool AnswerDialog(HWND dialog, int button_id) const;
  bool AnswerDialog(HWND dialog, const std::string& button_text) const;
  // Chooses `path` in a folder chooser or an open-file dialog; Cancel clicks IDCANCEL.
  bool ChooseFolder(HWND chooser, const std::string& path) const;
  bool ChooseFile(HWND dialog, const std::string& path) const;
  bool Cancel(HWND dialog) const;
  // Ends any modal window without a choice: a menu is dismissed, a drag cancelled, a
  // dialog gets IDCANCEL (its Cancel button, else WM_CLOSE).
  bool Dismiss(HWND modal) const;
  // Whether the dialog `modal` is still open and not closing, as after a button that
  // it answered by staying (an entry it refused, a chooser it opened and closed).
  bool StaysOpen(HWND modal) const;

 private:
  bool ClickToolbarAt(HWND toolbar, int command, bool arrow) const;
  bool MouseOnTreeItem(HWND tree, HTREEITEM item, UINT down, UINT up, bool twice) const;

  Duration timeout_;
};
