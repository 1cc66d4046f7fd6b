/*
 * Paints a whole popup menu in one pass over its items, reading each item's state and text by
 * position and keeping nothing between paints. A running top coordinate stacks the rows, moving
 * down by the separator or item height, so the drawing fits a window sized from the same
 * constants. Within a row the highlight goes down first, then the marks, then the text over it.
 */
#include "platform/win/menus/menu_paint.h"

#include <algorithm>
#include <string>

#include "platform/win/menus/menu.h"
#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

namespace {

// Asks for the length first, then fetches into a buffer with one more char for the terminator,
// which the last resize drops. An empty or failed lookup gives an empty string.
std::string ItemText(HMENU menu, int position) {
  const int length = GetMenuStringA(menu, position, nullptr, 0, MF_BYPOSITION);
  std::string text(length > 0 ? length + 1 : 1, '\0');
  GetMenuStringA(menu, position, text.data(), static_cast<int>(text.size()), MF_BYPOSITION);
  text.resize(length > 0 ? length : 0);
  return text;
}

}  // namespace

void PaintMenu(HWND window, HMENU menu) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  RECT frame = client;
  DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
  HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  LONG top = 0;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      // With a separator height of 8 the etched line starts at top + 3, near the middle of the
      // gap.
      RECT line{client.left + 3, top + kMenuSeparatorHeight / 2 - 1, client.right - 3, top + kMenuSeparatorHeight};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      top += kMenuSeparatorHeight;
      continue;
    }
    RECT row{client.left + 2, top, client.right - 2, top + kMenuItemHeight};
    const bool hilite = (state & MF_HILITE) != 0;
    const bool grey = (state & (MF_GRAYED | MF_DISABLED)) != 0;
    if (hilite) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Grey wins over the highlight: a disabled item that is highlighted keeps grey text on the
    // highlight colour.
    const COLORREF color = GetSysColor(grey ? COLOR_GRAYTEXT : hilite ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    SetTextColor(dc, color);
    if (state & MF_CHECKED) {
      RECT mark{row.left, row.top, row.left + kMenuLabelLeft, row.bottom};
      DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK);
    }
    if (state & MF_POPUP) {
      RECT arrow{row.right - kMenuArrowRoom, row.top, row.right, row.bottom};
      DrawFrameControl(dc, &arrow, DFC_MENU, DFCS_MENUARROW);
    }
    const std::string text = ItemText(menu, i);
    const size_t tab = text.find('\t');
    RECT label{row.left + kMenuLabelLeft, row.top, row.right - kMenuArrowRoom, row.bottom};
    // Without a tab, find gives npos, the largest size_t, so min takes the whole length; for
    // "Open\tCtrl+O" it takes 4 and draws "Open".
    DrawTextA(dc, text.c_str(), static_cast<int>(std::min(tab, text.size())), &label,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (tab != std::string::npos) {
      DrawTextA(dc, text.c_str() + tab + 1, -1, &label, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    top += kMenuItemHeight;
  }
  SelectObject(dc, old_font);
  EndPaint(window, &ps);
}
