// The caption and border of a top-level window. The window model has no non-client
// area: a window's rectangle is its client area. A picture of a top-level window with
// a caption (WS_CAPTION) draws the frame a desktop user expects around that area: the
// border (SM_CXFRAME wide for a resizable window, SM_CXDLGFRAME for another), the
// caption bar (SM_CYCAPTION high) with the title in bold and the caption buttons
// (close with WS_SYSMENU, minimise and maximise with their boxes), in the active
// colours while the window is the foreground window, else in the inactive ones.
// Internal to the window system (window_picture.cc).
#pragma once

#include "platform/win/shell/gdi.h"
#include "platform/win/win_types.h"

namespace tkframe {

// How far the frame reaches past each side of the client area; all 0 for a child
// window, one without a caption, or one that is gone.
RECT FrameMargins(HWND window);

// Draws the frame of `window` into `dc`, the whole window (frame and client area)
// being `whole`; the client area inside the margins is left as it was.
void PaintFrame(HDC dc, HWND window, const RECT& whole);

}  // namespace tkframe
