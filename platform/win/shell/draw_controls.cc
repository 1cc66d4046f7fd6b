/*
 * Paints the classic look of buttons, check boxes, radio buttons, arrows and menu marks out of
 * small filled rectangles, with cairo used directly for the round radio button alone.
 * DrawFrameControl picks the part from its kind and state, usually has DrawEdge draw the border
 * and shrink a local rectangle, then puts the mark or arrow in what is left. Colours come from the
 * system colours, except for menu marks, which take the DC's text colour. No state is kept between
 * calls.
 */
#include "platform/win/shell/draw_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/win/shell/gdi_surfaces.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/window.h"

namespace {

// These brushes are shared and kept by the GDI table, so callers here do not delete them.
HBRUSH SysBrush(int index) { return GetSysColorBrush(index); }

bool Fill(HDC dc, LONG left, LONG top, LONG right, LONG bottom, int color) {
  // Right and bottom are exclusive, so an edge line of one pixel is written as top to top + 1.
  RECT r{left, top, right, bottom};
  return FillRect(dc, &r, SysBrush(color)) != 0;
}

// One line of an edge: `light` above and left, `dark` below and right.
bool EdgeLine(HDC dc, const RECT& r, UINT flags, int light, int dark) {
  // The dark sides are drawn last and win the corners they share with the light ones: with all
  // four flags, the top right and bottom left pixels come out dark. After a failure the remaining
  // lines are skipped.
  bool ok = true;
  if (flags & BF_TOP) ok = ok && Fill(dc, r.left, r.top, r.right, r.top + 1, light);
  if (flags & BF_LEFT) ok = ok && Fill(dc, r.left, r.top, r.left + 1, r.bottom, light);
  if (flags & BF_BOTTOM) ok = ok && Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, dark);
  if (flags & BF_RIGHT) ok = ok && Fill(dc, r.right - 1, r.top, r.right, r.bottom, dark);
  return ok;
}

// Moves just the sides that had a line drawn, so a missing side leaves no gap for the next ring or
// the middle.
void Shrink(RECT* r, UINT flags) {
  if (flags & BF_LEFT) ++r->left;
  if (flags & BF_TOP) ++r->top;
  if (flags & BF_RIGHT) --r->right;
  if (flags & BF_BOTTOM) --r->bottom;
}

// The check mark: a short stroke down and a long one up, three pixels thick.
void CheckMark(HDC dc, const RECT& box, HBRUSH brush) {
  // Centres a 7 pixel mark; in a box 13 wide it starts 3 pixels in.
  const LONG x = box.left + (box.right - box.left - 7) / 2;
  const LONG y = box.top + (box.bottom - box.top - 7) / 2;
  for (int i = 0; i < 7; ++i) {
    const LONG top = i < 3 ? y + 2 + i : y + 6 - (i - 2);
    RECT stroke{x + i, top, x + i + 1, top + 3};
    FillRect(dc, &stroke, brush);
  }
}

// A triangle pointing right, 4 pixels deep and 7 high.
void RightArrow(HDC dc, const RECT& box, HBRUSH brush) {
  const LONG x = box.left + (box.right - box.left - 4) / 2;
  const LONG y = box.top + (box.bottom - box.top - 7) / 2;
  for (int i = 0; i < 7; ++i) {
    // Row lengths run 1, 2, 3, 4, 3, 2, 1, which puts the tip in the middle row.
    const int reach = i < 4 ? i + 1 : 7 - i;
    RECT row{x, y + i, x + reach, y + i + 1};
    FillRect(dc, &row, brush);
  }
}

BOOL MenuMark(HDC dc, const RECT& box, UINT part) {
  if (part != DFCS_MENUARROW && part != DFCS_MENUCHECK) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reading the text colour doubles as the check of the DC. It sets no error itself, so that is
  // done here.
  const COLORREF color = GetTextColor(dc);
  if (color == CLR_INVALID) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Unlike a system brush this one belongs to the function and is deleted after drawing.
  HBRUSH brush = CreateSolidBrush(color);
  if (part == DFCS_MENUCHECK) {
    CheckMark(dc, box, brush);
  } else {
    RightArrow(dc, box, brush);
  }
  DeleteObject(brush);
  return TRUE;
}

BOOL Circle(HDC dc, const RECT& r, UINT state) {
  const COLORREF face = GetSysColor((state & DFCS_INACTIVE) ? COLOR_BTNFACE : COLOR_WINDOW);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF dot = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  const bool checked = (state & DFCS_CHECKED) != 0;
  // The callback runs with the GDI table locked, so it must draw through cairo alone; a GDI call
  // that takes the same lock would deadlock.
  return tkgdi::DrawWithDc(dc, [&](const tkgdi::DcView& view) {
    cairo_t* cr = view.cr;
    const double size = std::min(r.right - r.left, r.bottom - r.top);
    const double cx = r.left + (r.right - r.left) / 2.0, cy = r.top + (r.bottom - r.top) / 2.0;
    cairo_save(cr);
    // DCs are set up without smoothing, which would leave the circle jagged; cairo_restore puts
    // that setting back.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // The half pixel keeps the outline inside the square: for a size of 13 the radius is 6, and
    // the line covers 5.5 to 6.5.
    cairo_arc(cr, cx, cy, size / 2 - 0.5, 0, 2 * M_PI);
    tkgdi::SetColor(cr, face);
    // Keeps the path, so the same circle can be outlined next.
    cairo_fill_preserve(cr);
    tkgdi::SetColor(cr, shadow);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (checked) {
      cairo_arc(cr, cx, cy, size / 5, 0, 2 * M_PI);
      tkgdi::SetColor(cr, dot);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  });
}

// An arrow pointing the way of `part` (DFCS_SCROLLUP, DOWN, LEFT, RIGHT; the combo box's
// points down), centred in `r`.
void Arrow(HDC dc, const RECT& r, UINT part, int color) {
  // Half the shorter side, forced odd so the tip is a single pixel: a 13 by 13 box gives 13 / 2 =
  // 6, then 7, and 4 rows of 7, 5, 3 and 1 pixels.
  const LONG width = std::max<LONG>(1, std::min(r.right - r.left, r.bottom - r.top) / 2) | 1;
  const LONG rows = (width + 1) / 2;
  const bool sideways = part == DFCS_SCROLLLEFT || part == DFCS_SCROLLRIGHT;
  const bool backwards = part == DFCS_SCROLLUP || part == DFCS_SCROLLLEFT;
  const LONG across = sideways ? rows : width, along = sideways ? width : rows;
  const LONG x = r.left + (r.right - r.left - across) / 2;
  const LONG y = r.top + (r.bottom - r.top - along) / 2;
  for (LONG i = 0; i < rows; ++i) {
    // Row 0 is the widest. Up and left arrows place it last, so their tip comes first.
    const LONG step = backwards ? rows - 1 - i : i;
    if (sideways) {
      Fill(dc, x + step, y + i, x + step + 1, y + width - i, color);
    } else {
      Fill(dc, x + i, y + step, x + width - i, y + step + 1, color);
    }
  }
}

}  // namespace

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Works on a copy; the caller's rectangle changes only with BF_ADJUST and only after all drawing
  // succeeded.
  RECT r = *rect;
  bool ok = true;
  // The rectangle shrinks only if an outer ring was asked for, so an inner ring on its own lies on
  // the outermost pixels. If both the raised and the sunken bit are set, raised wins.
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    ok = (edge & BDR_RAISEDOUTER) ? EdgeLine(dc, r, flags, COLOR_3DLIGHT, COLOR_3DDKSHADOW)
                                  : EdgeLine(dc, r, flags, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    Shrink(&r, flags);
  }
  if (ok && (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER))) {
    ok = (edge & BDR_RAISEDINNER) ? EdgeLine(dc, r, flags, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW)
                                  : EdgeLine(dc, r, flags, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    Shrink(&r, flags);
  }
  if (ok && (flags & BF_MIDDLE)) ok = Fill(dc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
  if (ok && (flags & BF_ADJUST)) *rect = r;
  return ok ? TRUE : FALSE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT kind, UINT state) {
  if (rect == nullptr || (kind != DFC_BUTTON && kind != DFC_SCROLL && kind != DFC_MENU)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The low byte names the part and the higher bits are state flags: 0x0410 is a push button
  // (0x10) that is checked (0x0400).
  const UINT part = state & 0xFF;
  RECT r = *rect;
  if (kind == DFC_MENU) return MenuMark(dc, r, part);
  if (kind == DFC_SCROLL) {
    if (part != DFCS_SCROLLUP && part != DFCS_SCROLLDOWN && part != DFCS_SCROLLLEFT &&
        part != DFCS_SCROLLRIGHT && part != DFCS_SCROLLCOMBOBOX) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Both rings are drawn, so the inside loses two pixels per side: a 17 by 17 button leaves 13
    // by 13 for the arrow.
    if (!DrawEdge(dc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED,
                  BF_RECT | BF_MIDDLE | BF_ADJUST)) {
      return FALSE;
    }
    // The arrow moves with the pressed face, one pixel right and down.
    if (state & DFCS_PUSHED) OffsetRect(&r, 1, 1);
    Arrow(dc, r, part, (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    return TRUE;
  }
  switch (part) {
    case DFCS_BUTTONPUSH:
      if (state & DFCS_PUSHED) {
        // Pressed: a dark frame around a shadow, the face inside.
        if (!FrameRect(dc, &r, SysBrush(COLOR_3DDKSHADOW))) return FALSE;
        InflateRect(&r, -1, -1);
        FrameRect(dc, &r, SysBrush(COLOR_BTNSHADOW));
        InflateRect(&r, -1, -1);
        return Fill(dc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE) ? TRUE : FALSE;
      }
      return DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    case DFCS_BUTTONCHECK: {
      // The middle is left out because its colour depends on the state and is filled separately
      // below.
      if (!DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST)) return FALSE;
      const bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
      Fill(dc, r.left, r.top, r.right, r.bottom, grey ? COLOR_BTNFACE : COLOR_WINDOW);
      if (state & DFCS_CHECKED) {
        CheckMark(dc, r, SysBrush((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      }
      return TRUE;
    }
    case DFCS_BUTTONRADIO:
      return Circle(dc, r, state);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}
