// Expanding and collapsing, the selection and the drop highlight, and scrolling an
// item into view.
#include "platform/win/treeview/tree_view_control.h"
#include "platform/win/window.h"

BOOL TreeViewControl::Expand(HTREEITEM handle, UINT action, bool by_user) {
  Item* item = items_.Find(handle);
  if (!item || !TreeItems::HasChildren(item)) return FALSE;
  const bool expanded = (item->state & TVIS_EXPANDED) != 0;
  switch (action & TVE_TOGGLE) {
    case TVE_EXPAND:
      if (expanded) return TRUE;
      break;
    case TVE_COLLAPSE:
      if (!expanded) return FALSE;
      break;
    case TVE_TOGGLE:
      break;
    default:
      return FALSE;
  }
  const UINT resolved = expanded ? TVE_COLLAPSE : TVE_EXPAND;
  // TVM_EXPAND tells the parent only until the item was first expanded, as on the
  // original platform; the user's clicks and keys always tell it.
  const bool notify = by_user || !(item->state & TVIS_EXPANDEDONCE);
  if (notify && NotifyTree(TVN_ITEMEXPANDINGA, resolved, nullptr, handle) != 0) return FALSE;
  item = items_.Find(handle);
  if (!item) return FALSE;

  if (resolved == TVE_EXPAND) {
    item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    item->state &= ~TVIS_EXPANDED;
    ClampScroll();
    // A selection hidden by the collapse moves up to the collapsed item.
    const Item* selected = items_.Find(caret_);
    if (selected && selected != item && TreeItems::IsInSubtree(selected, item)) {
      SelectItem(TVGN_CARET, handle, TVC_UNKNOWN);
    }
  }
  if (notify) NotifyTree(TVN_ITEMEXPANDEDA, resolved, nullptr, handle);
  return TRUE;
}

bool TreeViewControl::ExposeItem(HTREEITEM handle) {
  std::vector<HTREEITEM> collapsed;
  const Item* item = items_.Find(handle);
  if (!item) return false;
  for (const Item* p = item->parent; p; p = p->parent) {
    if (!(p->state & TVIS_EXPANDED)) collapsed.insert(collapsed.begin(), p->handle);
  }
  for (HTREEITEM ancestor : collapsed) Expand(ancestor, TVE_EXPAND, false);
  return !collapsed.empty();
}

BOOL TreeViewControl::SelectItem(UINT code, HTREEITEM handle, UINT cause) {
  if (handle && !items_.Find(handle)) return FALSE;
  if (code == TVGN_DROPHILITE) {
    if (Item* old = items_.Find(drop_)) old->state &= ~TVIS_DROPHILITED;
    drop_ = handle;
    if (Item* now = items_.Find(handle)) now->state |= TVIS_DROPHILITED;
    return TRUE;
  }
  if (code != TVGN_CARET) return FALSE;

  const HTREEITEM old = items_.Find(caret_) ? caret_ : nullptr;
  if (handle == old) {
    if (handle) EnsureVisible(handle);
    return TRUE;
  }
  if (NotifyTree(TVN_SELCHANGINGA, cause, old, handle) != 0) return FALSE;
  if (handle && !items_.Find(handle)) return FALSE;

  if (Item* previous = items_.Find(old)) previous->state &= ~TVIS_SELECTED;
  caret_ = handle;
  if (Item* now = items_.Find(handle)) {
    now->state |= TVIS_SELECTED;
    EnsureVisible(handle);
  }
  NotifyTree(TVN_SELCHANGEDA, cause, old, handle);
  return TRUE;
}

BOOL TreeViewControl::EnsureVisible(HTREEITEM handle) {
  if (!items_.Find(handle)) return FALSE;
  const bool expanded = ExposeItem(handle);
  const bool scrolled = ScrollTo(items_.ExposedIndex(items_.Find(handle)));
  // Nonzero only for a scroll without expanding, as the original platform answers.
  return scrolled && !expanded ? TRUE : FALSE;
}
