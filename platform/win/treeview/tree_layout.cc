/*
 * Turns item levels and a scroll position into pixel positions, and a point back into the item and
 * the part beneath it. RowOf splits a row into button, icon and label, and both ItemRect and
 * HitTest build on it, so they agree on where a label lies. The layout's fields must be filled in
 * first.
 */
#include "platform/win/treeview/tree_layout.h"

// Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts once.
int CodePointCount(const std::string& text) {
  int count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

TreeLayout::Row TreeLayout::RowOf(const TreeItems::Item* item) const {
  const bool lines_at_root = (style & TVS_LINESATROOT) != 0;
  const int steps = TreeItems::Level(item) + (lines_at_root ? 1 : 0);
  Row row;
  // Top-level items get a button only with lines at the root, as they get no
  // indent step otherwise.
  if ((style & TVS_HASBUTTONS) && steps > 0 && TreeItems::HasChildren(item)) {
    row.button_left = (steps - 1) * indent;
  }
  row.icon_left = steps * indent;
  row.label_left = row.icon_left + (has_icons ? kTreeIconWidth : 0);
  // For "Notes" at level 1 with lines at the root, indent 19 and icons: button 19, icon 38, label
  // from 54 to 54 + 4 + 30 = 88.
  row.label_right =
      row.label_left + 2 * kTreeLabelMargin + kTreeCharWidth * CodePointCount(item->text);
  return row;
}

int TreeLayout::VisibleCount() const {
  const int height = client.bottom - client.top;
  return height > 0 ? height / kTreeItemHeight : 0;
}

RECT TreeLayout::ItemRect(const TreeItems::Item* item, int index, bool text_only) const {
  const int top = RowTop(index);
  if (!text_only) return RECT{client.left, top, client.right, top + kTreeItemHeight};
  const Row row = RowOf(item);
  return RECT{row.label_left, top, row.label_right, top + kTreeItemHeight};
}

TVHITTESTINFO TreeLayout::HitTest(POINT pt,
                                  const std::vector<TreeItems::Item*>& exposed) const {
  TVHITTESTINFO info{pt, 0, nullptr};
  if (pt.x < client.left) info.flags |= TVHT_TOLEFT;
  if (pt.x >= client.right) info.flags |= TVHT_TORIGHT;
  if (pt.y < client.top) info.flags |= TVHT_ABOVE;
  if (pt.y >= client.bottom) info.flags |= TVHT_BELOW;
  // Outside flags can combine, as above and to the left at a corner; hItem stays null.
  if (info.flags) return info;

  const int index = first_row + (pt.y - client.top) / kTreeItemHeight;
  if (index < 0 || index >= static_cast<int>(exposed.size())) {
    info.flags = TVHT_NOWHERE;
    return info;
  }
  const TreeItems::Item* item = exposed[static_cast<size_t>(index)];
  info.hItem = item->handle;
  const Row row = RowOf(item);
  // Tested before the indent, because the button column is the indent's last step and would
  // otherwise be reported as indent.
  if (row.button_left >= 0 && pt.x >= row.button_left && pt.x < row.button_left + indent) {
    info.flags = TVHT_ONITEMBUTTON;
  } else if (pt.x < row.icon_left) {
    info.flags = TVHT_ONITEMINDENT;
  } else if (pt.x < row.label_left) {
    info.flags = TVHT_ONITEMICON;
  } else if (pt.x < row.label_right) {
    info.flags = TVHT_ONITEMLABEL;
  } else {
    info.flags = TVHT_ONITEMRIGHT;
  }
  return info;
}
