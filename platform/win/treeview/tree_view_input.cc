// The user's mouse and keys: clicks, double clicks, right clicks, dragging, the
// expand buttons, arrow-key moves and the delayed start of label editing.
#include <cstdlib>

#include "platform/win/treeview/tree_view_control.h"
#include "platform/win/window.h"

namespace {

// The timer that starts label editing after a click on the selected label. Chosen
// away from the small ids that superclasses of the tree use for their own timers.
constexpr UINT_PTR kEditTimerId = 0x5456;

}  // namespace

// A press on the expand button acts at once, while a press on an item is just remembered here and
// selects when LeftButtonUp sees the release. Any new press also cancels an edit still waiting for
// its timer.
void TreeViewControl::LeftButtonDown(POINT pt) {
  KillTimer(hwnd_, kEditTimerId);
  edit_pending_ = nullptr;
  SetFocus(hwnd_);
  TVHITTESTINFO hit{pt, 0, nullptr};
  HitTest(&hit);
  press_ = Press{true, pt, nullptr, hit.flags, false};
  if (hit.flags & TVHT_ONITEMBUTTON) {
    Expand(hit.hItem, TVE_TOGGLE, true);
  } else if (hit.flags & TVHT_ONITEM) {
    press_.item = hit.hItem;
    // Must be read at the press: LeftButtonUp selects the item before it looks at this flag, so a
    // comparison made there would let a first click start editing.
    press_.was_selected = hit.hItem == caret_;
  }
}

void TreeViewControl::MouseMove(POINT pt, WPARAM keys) {
  if (!press_.active || !press_.item || !(keys & MK_LBUTTON)) return;
  // A move of exactly kTreeDragThreshold on both axes is still a click; one pixel more on either
  // axis makes it a drag.
  if (std::abs(pt.x - press_.at.x) <= kTreeDragThreshold &&
      std::abs(pt.y - press_.at.y) <= kTreeDragThreshold) {
    return;
  }
  // The press becomes a drag: no click follows.
  const Press press = press_;
  // Cleared before the parent is told, so the later release finds no active press and sends no
  // NM_CLICK. With TVS_DISABLEDRAGDROP the press is used up all the same.
  press_ = Press{};
  if (Style() & TVS_DISABLEDRAGDROP) return;
  if (items_.Find(press.item)) NotifyTree(TVN_BEGINDRAGA, 0, nullptr, press.item, press.at);
}

void TreeViewControl::LeftButtonUp(POINT pt) {
  if (!press_.active) return;
  const Press press = press_;
  press_ = Press{};
  NMHDR nm{};
  if (Notify(NM_CLICK, &nm) != 0) return;
  // A press on a button or on empty space has no item: the parent still gets NM_CLICK, but nothing
  // is selected. The lookup covers an item deleted during that notification.
  if (!press.item || !items_.Find(press.item)) return;
  SelectItem(TVGN_CARET, press.item, TVC_BYMOUSE);
  if (press.was_selected && (press.hit & TVHT_ONITEMLABEL) && (Style() & TVS_EDITLABELS)) {
    edit_pending_ = press.item;
    SetTimer(hwnd_, kEditTimerId, kTreeEditDelay, nullptr);
  }
}

void TreeViewControl::LeftButtonDoubleClick(POINT pt) {
  KillTimer(hwnd_, kEditTimerId);
  edit_pending_ = nullptr;
  // The release that ends a double click must not count as another click.
  press_ = Press{};
  NMHDR nm{};
  if (Notify(NM_DBLCLK, &nm) != 0) return;
  // Left to the control, a double click on an item opens or closes it.
  TVHITTESTINFO hit{pt, 0, nullptr};
  // Tested after NM_DBLCLK, because the parent may have changed the rows while handling it.
  HitTest(&hit);
  if (hit.flags & TVHT_ONITEM) Expand(hit.hItem, TVE_TOGGLE, true);
}

void TreeViewControl::RightButtonDown(POINT pt) {
  SetFocus(hwnd_);
  TVHITTESTINFO hit{pt, 0, nullptr};
  HitTest(&hit);
  right_pressed_ = true;
  drop_before_right_ = items_.Find(drop_) ? drop_ : nullptr;
  if (hit.flags & TVHT_ONITEM) SelectItem(TVGN_DROPHILITE, hit.hItem, TVC_BYMOUSE);
}

void TreeViewControl::RightButtonUp(POINT pt) {
  if (!right_pressed_) return;
  right_pressed_ = false;
  NMHDR nm{};
  const LRESULT handled = Notify(NM_RCLICK, &nm);
  // Restored after NM_RCLICK, so the parent can still ask for the clicked item as the drop
  // highlight while it handles the notification.
  SelectItem(TVGN_DROPHILITE, items_.Find(drop_before_right_) ? drop_before_right_ : nullptr,
             TVC_BYMOUSE);
  if (handled != 0 || !IsWindow(hwnd_)) return;
  POINT screen = pt;
  ClientToScreen(hwnd_, &screen);
  SendMessageA(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_),
               MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
}

void TreeViewControl::KeyDown(WPARAM key) {
  NMTVKEYDOWN nm{};
  nm.wVKey = static_cast<WORD>(key);
  Notify(TVN_KEYDOWN, &nm.hdr);

  // Built after TVN_KEYDOWN, whose handler may change the items. Each key below makes at most one
  // change and then leaves, so these pointers are not used after it.
  const std::vector<Item*> exposed = items_.ExposedItems();
  if (exposed.empty()) return;
  Item* selected = items_.Find(caret_);
  const int index = items_.ExposedIndex(selected);
  auto select = [&](const Item* item) {
    if (item) SelectItem(TVGN_CARET, item->handle, TVC_BYKEYBOARD);
  };
  switch (key) {
    case VK_UP:
      select(index > 0 ? exposed[static_cast<size_t>(index - 1)] : exposed.front());
      break;
    case VK_DOWN:
      if (index < 0) {
        select(exposed.front());
      } else if (index + 1 < static_cast<int>(exposed.size())) {
        select(exposed[static_cast<size_t>(index + 1)]);
      }
      break;
    case VK_HOME:
      select(exposed.front());
      break;
    case VK_END:
      select(exposed.back());
      break;
    case VK_LEFT:
      if (!selected) break;
      // Left closes an open item first; on a closed item or a leaf it moves to the parent.
      if ((selected->state & TVIS_EXPANDED) && TreeItems::HasChildren(selected)) {
        Expand(caret_, TVE_COLLAPSE, true);
      } else {
        select(selected->parent);
      }
      break;
    case VK_RIGHT:
      if (!selected || !TreeItems::HasChildren(selected)) break;
      if (!(selected->state & TVIS_EXPANDED)) {
        Expand(caret_, TVE_EXPAND, true);
      } else if (!selected->children.empty()) {
        select(selected->children.front());
      }
      break;
    case VK_F2:
      if (selected && (Style() & TVS_EDITLABELS)) EditLabel(caret_);
      break;
    default:
      break;
  }
}

void TreeViewControl::Timer(UINT_PTR id) {
  if (id != kEditTimerId) return;
  KillTimer(hwnd_, kEditTimerId);
  const HTREEITEM pending = edit_pending_;
  edit_pending_ = nullptr;
  // The edit starts only if the clicked item still exists and is still the selection when the
  // delay ends.
  if (pending && pending == caret_ && items_.Find(pending)) EditLabel(pending);
}
