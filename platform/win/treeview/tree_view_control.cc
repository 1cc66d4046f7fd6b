// The control's common parts: its window property, layout, scrolling, geometry,
// notifications and text rendering.
#include "platform/win/treeview/tree_view_control.h"

#include <algorithm>

#include "platform/win/window.h"

namespace {

// Attach, Of and Detach must all use this one key to find the same control.
constexpr char kModelProperty[] = "TkTreeViewModel";

}  // namespace

TreeViewControl* TreeViewControl::Of(HWND hwnd) {
  return static_cast<TreeViewControl*>(GetPropA(hwnd, kModelProperty));
}

// From here the window property owns the control, until Detach deletes it.
void TreeViewControl::Attach(HWND hwnd) {
  SetPropA(hwnd, kModelProperty, new TreeViewControl(hwnd));
}

void TreeViewControl::Detach(HWND hwnd) {
  // Removing the property and deleting go together, so Of returns null afterwards. A second call
  // would delete null, which does nothing.
  delete static_cast<TreeViewControl*>(RemovePropA(hwnd, kModelProperty));
}

DWORD TreeViewControl::Style() const {
  // Read from the window at each call, so a style changed later takes effect without being told to
  // the control.
  return static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE));
}

// A snapshot of the present state: take a new one after scrolling, resizing or changing the indent
// or images.
TreeLayout TreeViewControl::Layout() const {
  TreeLayout layout;
  layout.style = Style();
  layout.indent = indent_;
  layout.has_icons = images_ != nullptr;
  layout.first_row = first_row_;
  GetClientRect(hwnd_, &layout.client);
  return layout;
}

void TreeViewControl::ClampScroll() {
  const int exposed = static_cast<int>(items_.ExposedItems().size());
  // The last first row that still fills the window: 10 exposed items and 7 whole rows give 3.
  // Counting at least one row lets a very low window scroll to the last item but not beyond, and
  // the outer max keeps the clamp's range valid for short lists.
  const int last_first = std::max(0, exposed - std::max(1, Layout().VisibleCount()));
  first_row_ = std::clamp(first_row_, 0, last_first);
}

// Scrolls as little as needed: with 7 rows from 0, index 9 makes row 3 the first, leaving 9 at the
// bottom. A negative index is refused, and the result is true only if the first row changed.
bool TreeViewControl::ScrollTo(int index) {
  if (index < 0) return false;
  const int before = first_row_;
  const int rows = std::max(1, Layout().VisibleCount());
  if (index < first_row_) {
    first_row_ = index;
  } else if (index >= first_row_ + rows) {
    first_row_ = index - rows + 1;
  }
  ClampScroll();
  return first_row_ != before;
}

void TreeViewControl::SetIndent(int indent) {
  // At least 1, so each level still steps to the right and a button column has some width.
  indent_ = std::max(indent, 1);
}

// The earlier list is handed back, not destroyed; the caller decides what becomes of it.
HIMAGELIST TreeViewControl::SetImageList(HIMAGELIST images) {
  HIMAGELIST previous = images_;
  images_ = images;
  return previous;
}

BOOL TreeViewControl::GetItemRect(BOOL text_only, RECT* rect) const {
  if (!rect) return FALSE;
  // The item comes in the first bytes of the rectangle, as the original platform has it.
  HTREEITEM handle = *reinterpret_cast<HTREEITEM*>(rect);
  const Item* item = items_.Find(handle);
  const int index = items_.ExposedIndex(item);
  // An item hidden in a closed branch has no row; the caller's rectangle is then left as it came.
  if (index < 0) return FALSE;
  *rect = Layout().ItemRect(item, index, text_only != FALSE);
  return TRUE;
}

HTREEITEM TreeViewControl::HitTest(TVHITTESTINFO* info) const {
  if (!info) return nullptr;
  *info = Layout().HitTest(info->pt, items_.ExposedItems());
  return info->hItem;
}

// Sends synchronously, so the header may live on the caller's stack. It must be the first member
// of the larger structure, since the parent casts the pointer back. Without a parent the answer is
// 0.
LRESULT TreeViewControl::Notify(UINT code, NMHDR* header) const {
  header->hwndFrom = hwnd_;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_));
  header->code = code;
  HWND parent = GetParent(hwnd_);
  if (!parent) return 0;
  return SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

TVITEMA TreeViewControl::Describe(HTREEITEM handle) const {
  TVITEMA out{};
  const Item* item = items_.Find(handle);
  // A handle that isn't found gives an all-zero description with an empty mask, which lets
  // NotifyTree pass null for a side that has no item.
  if (!item) return out;
  out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  out.hItem = handle;
  out.state = item->state;
  out.stateMask = 0xFFFF;
  out.iImage = item->image;
  out.iSelectedImage = item->selected_image;
  out.lParam = item->param;
  return out;
}

LRESULT TreeViewControl::NotifyTree(UINT code, UINT action, HTREEITEM old_item,
                                    HTREEITEM new_item, POINT pt) const {
  NMTREEVIEWA nm{};
  nm.action = action;
  nm.itemOld = Describe(old_item);
  nm.itemNew = Describe(new_item);
  nm.ptDrag = pt;
  return Notify(code, &nm.hdr);
}

// Appends one line per exposed item, whether scrolled into view or not. A selected leaf "Web
// Forms" at level 1 with selected image 1 gives four spaces, then "Web Forms [image=1] *". Unlike
// Paint, only the caret counts as selected here, not a drop highlight.
void TreeViewControl::Render(std::string* out) const {
  if (!out) return;
  for (const Item* item : items_.ExposedItems()) {
    out->append(2 * static_cast<size_t>(TreeItems::Level(item)), ' ');
    if (!TreeItems::HasChildren(item)) {
      out->append("  ");
    } else {
      out->append(item->state & TVIS_EXPANDED ? "- " : "+ ");
    }
    const bool selected = item->handle == caret_;
    out->append(item->text);
    out->append(" [image=" + std::to_string(selected ? item->selected_image : item->image) +
                "]");
    if (selected) out->append(" *");
    out->append("\n");
  }
}
