// How a tree view paints itself.
#include <algorithm>

#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/toolbar/image_list.h"
#include "platform/win/treeview/tree_view_control.h"

namespace {

using Item = TreeItems::Item;

// The side of an item's plus or minus box.
constexpr int kButtonSize = 9;

// A dotted line, every other pixel from the start, across [from, to).
void Dotted(HDC dc, bool horizontal, int fixed, int from, int to) {
  // System colour brushes belong to the system, so the painting code doesn't delete them.
  HBRUSH brush = GetSysColorBrush(COLOR_BTNSHADOW);
  for (int at = from; at < to; at += 2) {
    RECT dot = horizontal ? RECT{at, fixed, at + 1, fixed + 1} : RECT{fixed, at, fixed + 1, at + 1};
    FillRect(dc, &dot, brush);
  }
}

// Siblings are compared by position: only the last one in the parent's list has none after it. A
// top-level item asks with a null parent.
bool HasNextSibling(const TreeItems& items, const Item* item) {
  const std::vector<Item*>& siblings = items.Children(item->parent);
  return !siblings.empty() && siblings.back() != item;
}

void PaintButton(HDC dc, int center_x, int center_y, bool expanded) {
  // The right and bottom edges are exclusive, hence the + 1: a centre of 9 gives a box from 5 to
  // 14, nine pixels with the centre in the middle.
  RECT box{center_x - kButtonSize / 2, center_y - kButtonSize / 2, center_x + kButtonSize / 2 + 1,
           center_y + kButtonSize / 2 + 1};
  FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
  HBRUSH mark = GetSysColorBrush(COLOR_WINDOWTEXT);
  RECT minus{box.left + 2, center_y, box.right - 2, center_y + 1};
  FillRect(dc, &minus, mark);
  if (!expanded) {
    // The upright bar is as long as the minus and shares its centre pixel, so a closed item's mark
    // has 5 + 5 - 1 = 9 pixels.
    RECT plus{center_x, box.top + 2, center_x + 1, box.bottom - 2};
    FillRect(dc, &plus, mark);
  }
}

}  // namespace

// Draws back to front: background, then for each row its lines, button, icon, highlight and text.
// It takes positions from one layout made at the start, so nothing here may change the scroll
// position or the items midway.
void TreeViewControl::Paint() const {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (dc == nullptr) return;
  const TreeLayout layout = Layout();
  FillRect(dc, &layout.client, GetSysColorBrush(COLOR_WINDOW));
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const std::vector<Item*> exposed = items_.ExposedItems();
  // The extra row covers one cut off at the bottom: a height of 120 gives 7 whole rows, so up to 8
  // are drawn. The item count caps this when the list ends sooner.
  const int last = std::min<int>(static_cast<int>(exposed.size()),
                                 first_row_ + layout.client.bottom / kTreeItemHeight + 1);
  const bool lines = (layout.style & TVS_HASLINES) != 0;
  for (int index = first_row_; index < last; ++index) {
    const Item* item = exposed[static_cast<size_t>(index)];
    const TreeLayout::Row row = layout.RowOf(item);
    const int top = layout.RowTop(index);
    const int middle = top + kTreeItemHeight / 2;
    // The centre of the column left of the icon: where this item's lines meet.
    const int joint = row.icon_left - indent_ / 2 - 1;
    // With an indent of 19 and the icon at 19, the joint is 19 - 9 - 1 = 9, the middle of the
    // column from 0 to 18. An icon at 0 leaves no column to draw lines in.
    if (lines && row.icon_left > 0) {
      Dotted(dc, true, middle, joint, row.icon_left);
      // The upright line starts at the row's middle only for a top-level item in the first display
      // row, which has nothing above to join. It stops at the middle for a last sibling.
      Dotted(dc, false, joint, item->parent || index > 0 ? top : middle,
             HasNextSibling(items_, item) ? top + kTreeItemHeight : middle + 1);
      // The lines of the ancestors that have siblings still to come.
      int x = joint - indent_;
      // Each ancestor's column lies one indent further left. Without lines at the root the
      // top-level items have no column, and x falling below 0 ends the walk there.
      for (const Item* up = item->parent; up && x >= 0; up = up->parent, x -= indent_) {
        if (HasNextSibling(items_, up)) Dotted(dc, false, x, top, top + kTreeItemHeight);
      }
    }
    // Painted after the lines, so the box's filled background hides where they cross.
    if (row.button_left >= 0) PaintButton(dc, joint, middle, (item->state & TVIS_EXPANDED) != 0);
    const bool selected = item->handle == caret_ || item->handle == drop_ ||
                          (item->state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
    if (images_ != nullptr) {
      ImageList_Draw(images_, selected ? item->selected_image : item->image, dc, row.icon_left,
                     top + (kTreeItemHeight - kTreeIconWidth) / 2, ILD_NORMAL);
    }
    // The highlight follows the measured text, while RowOf counts a fixed width per code point.
    const SIZE text = MeasureText(font, item->text);
    RECT label{row.label_left, top, row.label_left + text.cx + 2 * kTreeLabelMargin, top + kTreeItemHeight};
    if (selected) FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT at{label.left + kTreeLabelMargin, top, label.right, label.bottom};
    // DT_NOPREFIX keeps an ampersand in a label as a plain character.
    DrawTextA(dc, item->text.c_str(), static_cast<int>(item->text.size()), &at,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  }
  // The earlier font goes back before EndPaint gives up the device context.
  SelectObject(dc, old_font);
  EndPaint(hwnd_, &ps);
}
