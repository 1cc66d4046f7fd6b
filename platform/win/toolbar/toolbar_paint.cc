/*
 * Draws a toolbar from its model while handling a paint request. PaintToolbar opens the paint
 * cycle, fills the background, selects the font and takes one rectangle per button from
 * LayOutButtons; it then hands separators to PaintSeparator and the other shown buttons to
 * PaintButton. These helpers rely on the font and background mode already set in the DC and keep
 * nothing between calls.
 */
#include "platform/win/toolbar/toolbar_paint.h"

#include <vector>

#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

namespace {

// The line is two pixels wide, shadow then highlight, and stops two pixels short of the top and
// bottom. For a rectangle from 10 to 18, x is 10 + 4 - 1 = 13, so the shadow fills column 13 and
// the highlight column 14.
void PaintSeparator(HDC dc, const RECT& rect) {
  const LONG x = rect.left + (rect.right - rect.left) / 2 - 1;
  RECT shadow{x, rect.top + 2, x + 1, rect.bottom - 2};
  FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
  OffsetRect(&shadow, 1, 0);
  FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

// A small arrow pointing down, five pixels wide, centred in `rect`.
void PaintArrow(HDC dc, const RECT& rect, int color) {
  const LONG x = rect.left + (rect.right - rect.left - 5) / 2;
  const LONG y = rect.top + (rect.bottom - rect.top - 3) / 2;
  for (LONG row = 0; row < 3; ++row) {
    // FillRect leaves out the right and bottom edges, so the rows are 5, 3 and 1 pixels wide: with
    // x = 4 they cover columns 4 to 8, 5 to 7 and 6.
    RECT line{x + row, y + row, x + 5 - row, y + row + 1};
    FillRect(dc, &line, GetSysColorBrush(color));
  }
}

void PaintButton(HDC dc, const ToolbarModel& model, DWORD style, const ToolbarButton& button,
                 RECT rect, bool pressed) {
  const bool checked = (button.state & TBSTATE_CHECKED) != 0;
  const bool enabled = (button.state & TBSTATE_ENABLED) != 0;
  // A BTNS_DROPDOWN button without TBSTYLE_EX_DRAWDDARROWS gets no arrow, while BTNS_WHOLEDROPDOWN
  // brings one inside the face whatever the extended style.
  const bool separate_arrow = (button.style & BTNS_DROPDOWN) != 0 &&
                              (button.style & BTNS_WHOLEDROPDOWN) == 0 &&
                              (model.extendedStyle & TBSTYLE_EX_DRAWDDARROWS) != 0;
  const bool whole_arrow = (button.style & BTNS_WHOLEDROPDOWN) != 0;
  RECT face = rect;
  RECT arrow{};
  if (separate_arrow) {
    arrow = {rect.right - kDropDownArrowWidth, rect.top, rect.right, rect.bottom};
    face.right = arrow.left;
  }
  if (checked) {
    RECT inside = face;
    InflateRect(&inside, -1, -1);
    FillRect(dc, &inside, GetSysColorBrush(COLOR_3DHIGHLIGHT));
  }
  if (pressed || checked) {
    DrawEdge(dc, &face, BDR_SUNKENOUTER, BF_RECT);
  } else if (!(style & TBSTYLE_FLAT)) {
    DrawEdge(dc, &face, BDR_RAISEDINNER, BF_RECT);
  }
  if (separate_arrow) {
    if (!(style & TBSTYLE_FLAT) || pressed) DrawEdge(dc, &arrow, BDR_RAISEDINNER, BF_RECT);
    PaintArrow(dc, arrow, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  }
  // Shifting after the edges are drawn moves the picture, the label and a whole-drop-down arrow by
  // one pixel, while the frame and a separate arrow stay put.
  if (pressed || checked) OffsetRect(&face, 1, 1);
  if (whole_arrow) {
    arrow = {face.right - kDropDownArrowWidth, face.top, face.right, face.bottom};
    face.right = arrow.left;
    PaintArrow(dc, arrow, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  }

  const bool has_image = button.image != I_IMAGENONE && model.imageList != nullptr;
  const bool has_label = model.LabelShown(button);
  const std::string label = model.Label(button);
  const SIZE text = has_label ? MeasureText(model.font, label) : SIZE{0, 0};
  const LONG image_cx = has_image ? model.bitmapSize.cx : 0;
  const LONG image_cy = has_image ? model.bitmapSize.cy : 0;
  const UINT prefix = (button.style & BTNS_NOPREFIX) ? DT_NOPREFIX : 0;
  SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (style & TBSTYLE_LIST) {
    // The gap counts only between a picture and a label, so either one alone is centred by its own
    // width. Content wider than the face gives a negative offset and starts to the left of it.
    const LONG width = image_cx + (has_image && has_label ? kListTextGap : 0) + text.cx;
    LONG x = face.left + (face.right - face.left - width) / 2;
    if (has_image) {
      ImageList_Draw(model.imageList, button.image, dc, x, face.top + (face.bottom - face.top - image_cy) / 2,
                     ILD_TRANSPARENT);
      x += image_cx + kListTextGap;
    }
    if (has_label) {
      RECT at{x, face.top, face.right, face.bottom};
      DrawTextA(dc, label.c_str(), -1, &at, DT_LEFT | DT_VCENTER | DT_SINGLELINE | prefix);
    }
    return;
  }
  const LONG height = image_cy + (has_image && has_label ? kTextGap : 0) + text.cy;
  LONG y = face.top + (face.bottom - face.top - height) / 2;
  if (has_image) {
    ImageList_Draw(model.imageList, button.image, dc, face.left + (face.right - face.left - image_cx) / 2, y,
                   ILD_TRANSPARENT);
    y += image_cy + kTextGap;
  }
  if (has_label) {
    RECT at{face.left, y, face.right, y + text.cy};
    DrawTextA(dc, label.c_str(), -1, &at, DT_CENTER | DT_SINGLELINE | prefix);
  }
}

}  // namespace

void PaintToolbar(HWND hwnd, const ToolbarModel& model) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
  RECT client;
  GetClientRect(hwnd, &client);
  if (!(style & TBSTYLE_TRANSPARENT)) FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // The old font is put back before EndPaint, so the DC no longer holds the model's font when it
  // is released.
  HGDIOBJ old_font = SelectObject(dc, model.font ? model.font : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // The rectangles match model.buttons by index, hidden buttons included, so the loop must skip
  // entries without renumbering them.
  const std::vector<RECT> rects = LayOutButtons(model, style);
  for (size_t i = 0; i < model.buttons.size(); ++i) {
    const ToolbarButton& button = model.buttons[i];
    if (button.IsHidden()) continue;
    if (button.IsSeparator()) {
      PaintSeparator(dc, rects[i]);
      continue;
    }
    const bool pressed = (button.state & TBSTATE_PRESSED) != 0 || model.pressedIndex == static_cast<int>(i);
    PaintButton(dc, model, style, button, rects[i], pressed);
  }
  if (old_font) SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
}
