// Painting shared by the control classes of this folder (not a public interface).
#pragma once

#include <functional>
#include <string>

#include "platform/win/shell/gdi.h"
#include "platform/win/window.h"

namespace tkdlg {

// The font a control draws with: the one WM_SETFONT gave it, else DEFAULT_GUI_FONT.
HFONT ControlFont(HWND hwnd);
// WM_SETFONT keeps the font (not owned) for the control's painting, WM_GETFONT answers
// it: true, with the answer in *result, when `message` is one of them.
bool HandleFontMessage(HWND hwnd, UINT message, WPARAM wparam, LRESULT* result);

// Runs paint(dc, client) between BeginPaint and EndPaint, the control's font selected,
// its text colour (COLOR_GRAYTEXT when disabled, else COLOR_WINDOWTEXT) and a
// transparent background set.
void PaintControl(HWND hwnd, const std::function<void(HDC dc, const RECT& client)>& paint);

// The text of `hwnd` drawn in `rect` with `format` (text_measure.h's DT_*).
void DrawControlText(HDC dc, HWND hwnd, RECT rect, UINT format);

}  // namespace tkdlg
