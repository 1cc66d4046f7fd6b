// The state a dialog window keeps beside its extra bytes (internal).
#pragma once

#include "platform/win/win_types.h"

namespace tkdlg {

struct DialogModel {
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  int default_id = 0;       // DM_SETDEFID; 0 until set
  HFONT font = nullptr;
  int base_x = 6, base_y = 13;  // pixels per 4 horizontal / 8 vertical dialog units
  HWND saved_focus = nullptr;   // the item that had the focus when the dialog was deactivated
};

// The model of a window of the dialog class; null for any other window.
DialogModel* DialogModelOf(HWND hwnd);
DialogModel* CreateDialogModel(HWND hwnd);
void DestroyDialogModel(HWND hwnd);

// Gives the focus to `control`, selecting all of an edit's text as the dialog
// manager does when the focus moves by keyboard.
void FocusDialogItem(HWND control);

}  // namespace tkdlg
