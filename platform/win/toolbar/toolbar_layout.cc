// The layout of a toolbar's single row. Every number comes from the model (bitmap size,
// padding, button size, measured labels), so the same buttons always get the same
// rectangles and the widths add up to the row's width.
#include <algorithm>

#include "platform/win/shell/text_measure.h"
#include "platform/win/toolbar/toolbar_model.h"

namespace {

constexpr LONG kSeparatorWidth = 8;  // a separator whose record gives no width

struct Content {
  LONG width;
  LONG height;
};

// The room a button's picture and label need, before padding and arrow.
Content ContentOf(const ToolbarModel& model, const ToolbarButton& button, DWORD style) {
  bool hasImage = button.image != I_IMAGENONE;
  LONG imageWidth = hasImage ? model.bitmapSize.cx : 0;
  LONG imageHeight = hasImage ? model.bitmapSize.cy : 0;
  if (!model.LabelShown(button)) return {imageWidth, imageHeight};
  SIZE text = MeasureText(model.font, model.Label(button));
  if ((style & TBSTYLE_LIST) != 0) {
    return {imageWidth + (hasImage ? kListTextGap : 0) + text.cx,
            std::max(imageHeight, text.cy)};
  }
  return {std::max(imageWidth, text.cx), imageHeight + (hasImage ? kTextGap : 0) + text.cy};
}

bool HasArrow(const ToolbarModel& model, const ToolbarButton& button) {
  return (button.style & BTNS_WHOLEDROPDOWN) != 0 ||
         ((button.style & BTNS_DROPDOWN) != 0 &&
          (model.extendedStyle & TBSTYLE_EX_DRAWDDARROWS) != 0);
}

}  // namespace

std::vector<RECT> LayOutButtons(const ToolbarModel& model, DWORD style) {
  // Buttons that are not auto-sized share one width: the widest of them, at least the
  // button size. The row is as high as its highest button, at least the button size.
  LONG sharedWidth = model.buttonSize.cx;
  LONG height = model.buttonSize.cy;
  for (const ToolbarButton& button : model.buttons) {
    if (button.IsSeparator() || button.IsHidden()) continue;
    Content content = ContentOf(model, button, style);
    if ((button.style & BTNS_AUTOSIZE) == 0) {
      sharedWidth = std::max(sharedWidth, content.width + model.padding.cx);
    }
    height = std::max(height, content.height + model.padding.cy);
  }

  std::vector<RECT> rects;
  rects.reserve(model.buttons.size());
  LONG x = 0;
  for (const ToolbarButton& button : model.buttons) {
    LONG width = 0;
    if (button.IsHidden()) {
      width = 0;
    } else if (button.IsSeparator()) {
      width = button.image > 0 ? button.image : kSeparatorWidth;
    } else if (button.width != 0) {
      width = button.width;
    } else {
      width = (button.style & BTNS_AUTOSIZE) != 0
                  ? ContentOf(model, button, style).width + model.padding.cx
                  : sharedWidth;
      if (HasArrow(model, button)) width += kDropDownArrowWidth;
    }
    rects.push_back(RECT{x, 0, x + width, button.IsHidden() ? 0 : height});
    x += width;
  }
  return rects;
}

bool OnDropDownPart(const ToolbarModel& model, const ToolbarButton& button, const RECT& rect,
                    LONG x) {
  if ((button.style & BTNS_WHOLEDROPDOWN) != 0) return true;
  if ((button.style & BTNS_DROPDOWN) == 0) return false;
  if ((model.extendedStyle & TBSTYLE_EX_DRAWDDARROWS) == 0) return true;
  return x >= rect.right - kDropDownArrowWidth;
}
