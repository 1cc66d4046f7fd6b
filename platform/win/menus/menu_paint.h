// How a popup menu's window paints the menu it shows (internal to the menus): a raised
// frame on the menu colour, each item a row of the menu's layout, separators as etched
// lines.
#pragma once

#include "platform/win/win_types.h"

// The row geometry of popup menus, which the menu window is sized from.
constexpr int kMenuItemHeight = 20;
constexpr int kMenuSeparatorHeight = 8;
// The room left of a label (for its check mark) and right of it (for a sub-menu arrow).
constexpr int kMenuLabelLeft = 18;
constexpr int kMenuArrowRoom = 16;

// Paints `menu` in `window`'s WM_PAINT: labels in the menu text colour, grey when
// disabled, a check mark before a checked item, an arrow after an item that opens a
// sub-menu, the part after a tab right-aligned, the item with MF_HILITE (an open
// sub-menu's) in the highlight colours.
void PaintMenu(HWND window, HMENU menu);
