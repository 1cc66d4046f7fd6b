/*
 * Gives the control classes one way to keep a font and to paint. HandleFontMessage stores the font
 * as a window property, ControlFont reads it back, and PaintControl selects it before running the
 * control's own drawing.
 */
#include "platform/win/dialogs/control_paint.h"

#include "platform/win/dialogs/control_util.h"
#include "platform/win/shell/paint.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"

namespace {

constexpr char kFontProperty[] = "tk.font";

}  // namespace

namespace tkdlg {

HFONT ControlFont(HWND hwnd) {
  HANDLE font = GetPropA(hwnd, kFontProperty);
  return font ? static_cast<HFONT>(font) : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool HandleFontMessage(HWND hwnd, UINT message, WPARAM wparam, LRESULT* result) {
  if (message == WM_GETFONT) {
    *result = reinterpret_cast<LRESULT>(ControlFont(hwnd));
    return true;
  }
  if (message != WM_SETFONT) return false;
  // A null font removes the property, so ControlFont falls back to the stock font.
  if (wparam != 0) {
    SetPropA(hwnd, kFontProperty, reinterpret_cast<HANDLE>(wparam));
  } else {
    RemovePropA(hwnd, kFontProperty);
  }
  *result = 0;
  return true;
}

void PaintControl(HWND hwnd, const std::function<void(HDC dc, const RECT& client)>& paint) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(hwnd, &client);
  HGDIOBJ old_font = SelectObject(dc, ControlFont(hwnd));
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  paint(dc, client);
  // The control's font must not stay selected when the DC goes back in EndPaint, since the font
  // belongs to someone else.
  if (old_font) SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
}

void DrawControlText(HDC dc, HWND hwnd, RECT rect, UINT format) {
  const std::string text = WindowText(hwnd);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
}

}  // namespace tkdlg
