// How a toolbar paints itself (internal to the toolbar control): the face, then each
// shown button at its laid-out place with its picture, label and drop-down arrow.
#pragma once

#include "platform/win/toolbar/toolbar_model.h"

// Paints `hwnd` in its WM_PAINT. The face is COLOR_BTNFACE unless TBSTYLE_TRANSPARENT
// (the parent shows through). A button pressed (by its state or the mouse) or checked
// is sunken, a checked one on a lighter face; the buttons of a TBSTYLE_FLAT toolbar
// have no edge otherwise, those of others a raised one. The picture is the image
// list's, centred above the label (left of it with TBSTYLE_LIST); labels of disabled
// buttons are grey. A separator is an etched line; drop-down buttons get a small
// arrow, in a part of its own with TBSTYLE_EX_DRAWDDARROWS.
void PaintToolbar(HWND hwnd, const ToolbarModel& model);
