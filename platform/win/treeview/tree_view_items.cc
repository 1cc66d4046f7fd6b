// Inserting, deleting, reading and changing items, and walking the tree.
#include <algorithm>
#include <cstring>

#include "platform/win/treeview/tree_view_control.h"
#include "platform/win/window.h"

namespace {

using Item = TreeItems::Item;

// Copies `text` into a caller's buffer of `size` bytes, always terminated.
void CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Writes the fields of `in` that its mask names into `item`.
void ApplyFields(const TVITEMA& in, Item* item) {
  if (in.mask & TVIF_TEXT) item->text = in.pszText ? in.pszText : "";
  if (in.mask & TVIF_IMAGE) item->image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) item->selected_image = in.iSelectedImage;
  if (in.mask & TVIF_PARAM) item->param = in.lParam;
  if (in.mask & TVIF_STATE) item->state = (item->state & ~in.stateMask) | (in.state & in.stateMask);
  if (in.mask & TVIF_CHILDREN) item->children_flag = in.cChildren;
}

}  // namespace

HTREEITEM TreeViewControl::InsertItem(const TVINSERTSTRUCTA* insert) {
  if (!insert) return nullptr;
  Item* parent = nullptr;
  if (insert->hParent && insert->hParent != TVI_ROOT) {
    parent = items_.Find(insert->hParent);
    if (!parent) return nullptr;
  }
  // The label goes in with the item: a sorted insert places it by the label.
  const TVITEMA& given = insert->item;
  std::string text = (given.mask & TVIF_TEXT) && given.pszText ? given.pszText : "";
  Item* item = items_.Insert(parent, insert->hInsertAfter, std::move(text));
  if (!item) return nullptr;
  TVITEMA fields = given;
  // The selection is the control's own: an insert cannot claim it.
  fields.stateMask &= ~TVIS_SELECTED;
  ApplyFields(fields, item);
  return item->handle;
}

BOOL TreeViewControl::DeleteItem(HTREEITEM handle) {
  const bool all = handle == nullptr || handle == TVI_ROOT;
  Item* root = all ? nullptr : items_.Find(handle);
  if (!all && !root) return FALSE;

  // An edit of an item that goes away is cancelled first (unless it is the edit
  // whose end is being told to the parent, which may delete the item it edited).
  if (edit_ && !ending_edit_) {
    const Item* edited = items_.Find(editing_);
    if (!edited || all || TreeItems::IsInSubtree(edited, root)) EndEditLabel(true);
    root = all ? nullptr : items_.Find(handle);
    if (!all && !root) return TRUE;
  }

  // Where the selection goes when it is inside the deleted subtree: the next
  // sibling, else the previous one, else the parent.
  HTREEITEM successor = nullptr;
  const Item* selected = items_.Find(caret_);
  const bool loses_selection = selected && (all || TreeItems::IsInSubtree(selected, root));
  if (loses_selection && !all) {
    const Item* next = items_.NextSibling(root);
    if (!next) next = items_.PreviousSibling(root);
    if (!next) next = root->parent;
    successor = next ? next->handle : nullptr;
  }

  std::vector<HTREEITEM> order;
  for (const Item* item : items_.DeletionOrder(root)) order.push_back(item->handle);
  for (HTREEITEM gone : order) {
    if (!items_.Find(gone)) continue;
    NMTREEVIEWA nm{};
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = gone;
    nm.itemOld.lParam = items_.Find(gone)->param;
    Notify(TVN_DELETEITEMA, &nm.hdr);
  }
  // The parent may have deleted part of it meanwhile.
  if (all) {
    items_.Remove(nullptr);
  } else if (Item* still = items_.Find(handle)) {
    items_.Remove(still);
  }

  if (!items_.Find(drop_)) drop_ = nullptr;
  if (!items_.Find(caret_)) {
    caret_ = nullptr;
    if (loses_selection && items_.Find(successor)) SelectItem(TVGN_CARET, successor, TVC_UNKNOWN);
  }
  ClampScroll();
  return TRUE;
}

void TreeViewControl::DeleteAllOnDestroy() {
  // The edit window is a child and is destroyed with the tree; nothing to tell.
  edit_ = nullptr;
  editing_ = nullptr;
  caret_ = nullptr;
  DeleteItem(TVI_ROOT);
}

BOOL TreeViewControl::GetItem(TVITEMA* out) const {
  if (!out) return FALSE;
  const Item* item = items_.Find(out->hItem);
  if (!item) return FALSE;
  if (out->mask & TVIF_TEXT) CopyText(item->text, out->pszText, out->cchTextMax);
  if (out->mask & TVIF_IMAGE) out->iImage = item->image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = item->selected_image;
  if (out->mask & TVIF_PARAM) out->lParam = item->param;
  if (out->mask & TVIF_STATE) out->state = item->state & out->stateMask;
  if (out->mask & TVIF_CHILDREN) {
    out->cChildren = item->children_flag == TreeItems::kChildrenAuto
                         ? (item->children.empty() ? 0 : 1)
                         : item->children_flag;
  }
  return TRUE;
}

BOOL TreeViewControl::SetItem(const TVITEMA* in) {
  if (!in) return FALSE;
  Item* item = items_.Find(in->hItem);
  if (!item) return FALSE;
  ApplyFields(*in, item);
  ClampScroll();
  return TRUE;
}

HTREEITEM TreeViewControl::GetNextItem(UINT code, HTREEITEM handle) const {
  auto handle_of = [](const Item* item) { return item ? item->handle : nullptr; };
  const std::vector<Item*>& top = items_.Children(nullptr);
  switch (code) {
    case TVGN_ROOT:
      return top.empty() ? nullptr : top.front()->handle;
    case TVGN_CARET:
      return items_.Find(caret_) ? caret_ : nullptr;
    case TVGN_DROPHILITE:
      return items_.Find(drop_) ? drop_ : nullptr;
    case TVGN_FIRSTVISIBLE:
    case TVGN_LASTVISIBLE: {
      const std::vector<Item*> exposed = items_.ExposedItems();
      if (exposed.empty()) return nullptr;
      if (code == TVGN_LASTVISIBLE) return exposed.back()->handle;
      return exposed[static_cast<size_t>(std::min<int>(first_row_, exposed.size() - 1))]->handle;
    }
    default:
      break;
  }
  if (code == TVGN_CHILD && (handle == nullptr || handle == TVI_ROOT)) {
    return top.empty() ? nullptr : top.front()->handle;
  }
  const Item* item = items_.Find(handle);
  if (!item) return nullptr;
  switch (code) {
    case TVGN_NEXT:
      return handle_of(items_.NextSibling(item));
    case TVGN_PREVIOUS:
      return handle_of(items_.PreviousSibling(item));
    case TVGN_PARENT:
      return handle_of(item->parent);
    case TVGN_CHILD:
      return item->children.empty() ? nullptr : item->children.front()->handle;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const int index = items_.ExposedIndex(item);
      if (index < 0) return nullptr;
      const std::vector<Item*> exposed = items_.ExposedItems();
      const int next = index + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      if (next < 0 || next >= static_cast<int>(exposed.size())) return nullptr;
      return exposed[static_cast<size_t>(next)]->handle;
    }
    default:
      return nullptr;
  }
}
