// Where the rows of a tree view lie: item rectangles and hit tests. Pure geometry
// over the item model; the rules are listed in tree_view.h.
#pragma once

#include "platform/win/treeview/tree_items.h"
#include "platform/win/treeview/tree_view.h"

struct TreeLayout {
  DWORD style = 0;
  int indent = kTreeDefaultIndent;
  bool has_icons = false;  // a normal image list is set
  int first_row = 0;       // display index of the first visible item
  RECT client{};

  // The horizontal pieces of an item's row.
  struct Row {
    int button_left = -1;  // -1: the item shows no button
    int icon_left = 0;
    int label_left = 0;
    int label_right = 0;
  };
  Row RowOf(const TreeItems::Item* item) const;

  // Top of the row at display index `index`.
  int RowTop(int index) const { return (index - first_row) * kTreeItemHeight; }
  // Rows that fit wholly in the client area.
  int VisibleCount() const;

  // TVM_GETITEMRECT: the label (text_only) or the whole row of the item at display
  // index `index`.
  RECT ItemRect(const TreeItems::Item* item, int index, bool text_only) const;

  // TVM_HITTEST over the exposed items in display order.
  TVHITTESTINFO HitTest(POINT pt, const std::vector<TreeItems::Item*>& exposed) const;
};

// Code points of UTF-8 text: what a label's width is counted in.
int CodePointCount(const std::string& text);
