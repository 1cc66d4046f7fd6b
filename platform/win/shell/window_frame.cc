/*
 * Draws the frame of a captioned top-level window with GDI calls, and the caption's gradient with
 * cairo. FrameMargins gives the room the frame needs, and the caller of PaintFrame passes a
 * rectangle already enlarged by it. Both rest on the same style test, border width and caption
 * height, so a change to one must be matched in the other or the frame and the client area no
 * longer meet. Nothing is kept between calls: styles, colours and title are read afresh for each
 * drawing.
 */
#include "platform/win/shell/window_frame.h"

#include <string>

#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/gdi_surfaces.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

namespace {

// Caption buttons: their size, and the gap from the caption's edges.
constexpr int kButtonWidth = 16, kButtonHeight = 14, kButtonGap = 2;

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the comparison asks for both; a window
// with WS_BORDER alone gets no frame.
bool Framed(HWND window) {
  const DWORD style = StyleOf(window);
  return IsWindow(window) && !(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION;
}

int BorderWidth(HWND window) {
  return GetSystemMetrics((StyleOf(window) & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
}

// The caption's gradient, from the caption colour at the left to its gradient colour.
void FillCaption(HDC dc, const RECT& bar, bool active) {
  const COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  tkgdi::DrawWithDc(dc, [&](const tkgdi::DcView& view) {
    // Both ends have y 0, so the colour changes only from left to right.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(bar.left, 0, bar.right, 0);
    cairo_pattern_add_color_stop_rgb(gradient, 0, GetRValue(from) / 255.0, GetGValue(from) / 255.0,
                                     GetBValue(from) / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, GetRValue(to) / 255.0, GetGValue(to) / 255.0,
                                     GetBValue(to) / 255.0);
    cairo_rectangle(view.cr, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
    cairo_set_source(view.cr, gradient);
    cairo_fill(view.cr);
    // The context holds its own reference to the pattern as its source, so this gives up only the
    // one from creation.
    cairo_pattern_destroy(gradient);
  });
}

// FillRect leaves out the right and bottom edges, so exactly w by h pixels are filled. The system
// brush is shared and must not be deleted.
void Dot(HDC dc, LONG x, LONG y, LONG w, LONG h) {
  RECT r{x, y, x + w, y + h};
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNTEXT));
}

enum class Glyph { kClose, kMaximise, kMinimise };

// A caption button: a push button's face with its glyph in the middle.
void CaptionButton(HDC dc, RECT face, Glyph glyph) {
  DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
  // Centres a glyph box 8 wide and 7 high: in a face of 16 by 14 it starts 4 from the left and 3
  // from the top.
  const LONG x = face.left + (face.right - face.left - 8) / 2;
  const LONG y = face.top + (face.bottom - face.top - 7) / 2;
  switch (glyph) {
    case Glyph::kClose:  // two crossing strokes, two pixels thick
      // The strokes start at x and x + 6, meet at x + 3 in the fourth row and end with their sides
      // swapped.
      for (int i = 0; i < 7; ++i) {
        Dot(dc, x + i, y + i, 2, 1);
        Dot(dc, x + 6 - i, y + i, 2, 1);
      }
      break;
    case Glyph::kMaximise:  // a window with a thick top
      Dot(dc, x, y, 9, 2);
      Dot(dc, x, y, 1, 7);
      Dot(dc, x + 8, y, 1, 7);
      Dot(dc, x, y + 6, 9, 1);
      break;
    case Glyph::kMinimise:  // a bar at the bottom
      Dot(dc, x + 1, y + 5, 6, 2);
      break;
  }
}

}  // namespace

namespace tkframe {

RECT FrameMargins(HWND window) {
  if (!Framed(window)) return RECT{};
  const int border = BorderWidth(window);
  // With a border of 4 and a caption of 19 this gives 4, 23, 4, 4.
  return {border, border + GetSystemMetrics(SM_CYCAPTION), border, border};
}

void PaintFrame(HDC dc, HWND window, const RECT& whole) {
  if (!Framed(window)) return;
  const DWORD style = StyleOf(window);
  const int border = BorderWidth(window);
  // The border: a raised edge, then the border colour (resizable) or the face up to
  // the caption and the client area.
  RECT r = whole;
  // BF_ADJUST shrinks r past the two-pixel raised edge, so the next FrameRect draws the third
  // pixel of the border.
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  FrameRect(dc, &r, GetSysColorBrush((style & WS_THICKFRAME) ? COLOR_ACTIVEBORDER : COLOR_BTNFACE));
  // Edge and colour line take three pixels. A wider border has a fourth, drawn here; in a narrower
  // one this line would run into the client area.
  if (border > 3) {
    InflateRect(&r, -1, -1);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  }
  // The bar stops one row short of the caption height, and `below` fills that row with the face
  // colour. With a border of 4 and a caption of 19, the bar covers rows 4 to 21, the line is row
  // 22 and the client area starts at 23.
  const RECT bar{whole.left + border, whole.top + border, whole.right - border,
                 whole.top + border + GetSystemMetrics(SM_CYCAPTION) - 1};
  const bool active = GetForegroundWindow() == window;
  FillCaption(dc, bar, active);
  RECT below{bar.left, bar.bottom, bar.right, bar.bottom + 1};
  FillRect(dc, &below, GetSysColorBrush(COLOR_BTNFACE));

  // The buttons, right to left: close, then maximise and minimise.
  LONG right = bar.right - kButtonGap;
  const LONG top = bar.top + (bar.bottom - bar.top - kButtonHeight) / 2;
  // Each call moves `right` to where the next button ends, and the title later stops short of it.
  // From a bar ending at 196, close covers 178 to 194, maximise 160 to 176 and minimise 144 to
  // 160.
  auto next = [&](Glyph glyph, LONG gap) {
    CaptionButton(dc, {right - kButtonWidth, top, right, top + kButtonHeight}, glyph);
    right -= kButtonWidth + gap;
  };
  if (style & WS_SYSMENU) next(Glyph::kClose, kButtonGap);
  // Either style brings both buttons.
  if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
    next(Glyph::kMaximise, 0);
    next(Glyph::kMinimise, 0);
  }

  char title[512] = "";
  GetWindowTextA(window, title, sizeof(title));
  HFONT bold = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ old = SelectObject(dc, bold);
  // Keeps the gradient visible behind the letters.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text{bar.left + 3, bar.top, right - kButtonGap, bar.bottom};
  // DT_NOPREFIX shows an ampersand in the title as it is. DrawTextA clips to `text`, so a long
  // title does not run under the buttons.
  DrawTextA(dc, title, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The font must be out of the DC before it is deleted.
  SelectObject(dc, old);
  DeleteObject(bold);
}

}  // namespace tkframe
