// The model behind one "SysTreeView32" window: its items, selection, scrolling,
// label editing and the mouse and key handling, with the notifications each change
// sends to the parent. Lives from WM_NCCREATE to WM_NCDESTROY as a window property;
// used only on the window's thread (internal to this folder).
//
// The parent may call back into the control from any notification, even delete
// items, so state that outlives a notification is kept as item handles and looked up
// again afterwards.
#pragma once

#include <string>

#include "platform/win/treeview/tree_items.h"
#include "platform/win/treeview/tree_layout.h"
#include "platform/win/treeview/tree_view.h"

class TreeViewControl {
 public:
  using Item = TreeItems::Item;

  explicit TreeViewControl(HWND hwnd) : hwnd_(hwnd) {}

  // The control of a tree view window, or nullptr.
  static TreeViewControl* Of(HWND hwnd);
  static void Attach(HWND hwnd);
  static void Detach(HWND hwnd);

  // Items (tree_view_items.cc).
  HTREEITEM InsertItem(const TVINSERTSTRUCTA* insert);
  BOOL DeleteItem(HTREEITEM handle);
  BOOL GetItem(TVITEMA* item) const;
  BOOL SetItem(const TVITEMA* item);
  HTREEITEM GetNextItem(UINT code, HTREEITEM handle) const;
  size_t Count() const { return items_.Count(); }
  // Deletes every item, telling the parent, when the window is destroyed.
  void DeleteAllOnDestroy();

  // Expansion, selection and scrolling (tree_view_select.cc). `by_user` expansions
  // always notify; TVM_EXPAND ones only until the item was first expanded.
  BOOL Expand(HTREEITEM handle, UINT action, bool by_user);
  BOOL SelectItem(UINT code, HTREEITEM handle, UINT cause);
  BOOL EnsureVisible(HTREEITEM handle);

  // Geometry (tree_view_control.cc).
  BOOL GetItemRect(BOOL text_only, RECT* rect) const;
  HTREEITEM HitTest(TVHITTESTINFO* info) const;
  int VisibleCount() const { return Layout().VisibleCount(); }
  int Indent() const { return indent_; }
  void SetIndent(int indent);
  HIMAGELIST ImageList() const { return images_; }
  HIMAGELIST SetImageList(HIMAGELIST images);
  void Resized() { ClampScroll(); }

  // Label editing (tree_label_edit.cc).
  HWND EditLabel(HTREEITEM handle);
  // Ends the edit; the focus goes back to the tree unless it is moving elsewhere
  // (`focus_leaving`, the edit's WM_KILLFOCUS).
  BOOL EndEditLabel(bool cancel, bool focus_leaving = false);
  HWND EditControl() const { return edit_; }

  // Mouse and keys (tree_view_input.cc).
  void LeftButtonDown(POINT pt);
  void LeftButtonUp(POINT pt);
  void LeftButtonDoubleClick(POINT pt);
  void MouseMove(POINT pt, WPARAM keys);
  void RightButtonDown(POINT pt);
  void RightButtonUp(POINT pt);
  void KeyDown(WPARAM key);
  void Timer(UINT_PTR id);

  // WM_TK_RENDERTEXT (tree_view_control.cc).
  void Render(std::string* out) const;

  // WM_PAINT (tree_paint.cc): on the window colour, each visible row at its place:
  // dotted lines (TVS_HASLINES) joining items to their parents and siblings, a plus or
  // minus box (TVS_HASBUTTONS) on items with children, the icon (the selected image for
  // the selected item), and the label in the default GUI font, in the highlight colours
  // when the item is selected or drop-highlighted. The label editor is a child window
  // and paints itself.
  void Paint() const;

 private:
  DWORD Style() const;
  TreeLayout Layout() const;
  // Keeps the first visible row within the exposed items.
  void ClampScroll();
  // Scrolls so that the exposed item at display index `index` is in view; true when
  // the view moved.
  bool ScrollTo(int index);
  // Expands the collapsed ancestors of `item`, top-most first; true when any was.
  bool ExposeItem(HTREEITEM handle);

  // The parent's answer to a WM_NOTIFY of `code` with `header` filled in.
  LRESULT Notify(UINT code, NMHDR* header) const;
  // An NMTREEVIEWA notification naming the old and the new item (either may be null).
  LRESULT NotifyTree(UINT code, UINT action, HTREEITEM old_item, HTREEITEM new_item,
                     POINT pt = {}) const;
  // The fields the notifications describe an item with.
  TVITEMA Describe(HTREEITEM handle) const;

  HWND hwnd_;
  TreeItems items_;
  HTREEITEM caret_ = nullptr;
  HTREEITEM drop_ = nullptr;
  HIMAGELIST images_ = nullptr;
  int indent_ = kTreeDefaultIndent;
  int first_row_ = 0;

  HWND edit_ = nullptr;
  HTREEITEM editing_ = nullptr;
  bool ending_edit_ = false;

  // A left press waiting for its release or for the mouse to move away.
  struct Press {
    bool active = false;
    POINT at{};
    HTREEITEM item = nullptr;
    UINT hit = 0;
    bool was_selected = false;
  };
  Press press_;
  // A right press waiting for its release, and the drop highlight it replaced.
  bool right_pressed_ = false;
  HTREEITEM drop_before_right_ = nullptr;
  // The item whose label editing the click timer will start.
  HTREEITEM edit_pending_ = nullptr;
};
